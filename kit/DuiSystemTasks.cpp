// Posting the kit's own tasks to its queue.
#include "kit/DuiSystem.h"

void DuiSystem::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& name,
                                const CString& action, CDuiObject* parent) {
  m_taskQueue.AddTask(new CDuiActionTask(uID, uMsg, wParam, lParam, name, action, parent));
  m_taskQueue.WakeWorker();
}

void DuiSystem::QueueNotifyTask(const CString& text, UINT type, const CString& title, UINT showTime, int width,
                                int height) {
  m_taskQueue.AddTask(new CDuiNotifyMsgTask(text, type, title, showTime, width, height));
  m_taskQueue.WakeWorker();
}
