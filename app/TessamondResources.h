// Ids of the program's own resources (app/Tessamond.rc).
#pragma once

// The empty dialog template the kit builds every dialog window on; the kit is told this id
// as its default template.
#define IDD_TESSAMOND_DIALOG 102
// The program's icon.
#define IDR_MAINFRAME 128
