# Seconds the longest suites take in a full run on 8 lanes with the machine otherwise idle.
# ctest starts the costliest tests first only when it knows what they cost, and a fresh
# clone has no record of earlier runs: without this table the longest suites, declared
# last, started last and the whole run waited on them alone at its end. Only suites of
# about 5 s and more are listed; the others fill the gaps in any order. A figure only
# orders the run: it is no limit, and a stale one costs a little time, nothing more.
set(TM_TEST_COSTS
  kit_tests.DeepMarkup=46
  e2e_tests.BrokenPackage=38
  kit_tests.DialogControlCount=32
  bench.LoadSmoke=32
  kit_tests.MenuTest=25
  kit_tests.DialogPictures=24
  controls_tests.HandlerDeletesItsDialogLastTags=24
  e2e_tests.StartAndClose=23
  controls_tests.HandlerDeletesItsDialog=22
  controls_tests.LongTitles=21
  kit_tests.LoadBudgetTest=20
  kit_tests.KitHandlerDeletesInOperation=20
  controls_tests.RichEditInputTest=20
  controls_tests.HandlerDeletesControlInDialogLastTags=19
  lists_tests.PagesOfTabsPerLoad=18
  controls_tests.HandlerDeletesParentInDialogLastTags=18
  controls_tests.HandlerDeletesItsDialogMiddleTags=18
  controls_tests.HandlerDeletesParentInDialog=17
  controls_tests.HandlerDeletesControlInDialog=16
  controls_tests.HandlerDeletesParentInDialogMiddleTags=14
  controls_tests.HandlerDeletesControlInDialogMiddleTags=14
  controls_tests.ComboBox=14
  kit_tests.HeapOfHostedObjects=13
  runner.FaultAfterPassFails=11
  e2e_tests.SingleInstance=11
  lists_tests.ListTest=10
  kit_tests.HeapOfDeletedDialogs=10
  kit_tests.DrawUtils=10
  controls_tests.HandlerDeletesControl=10
  kit_tests.Panels=9
  kit_tests.PackageMembers=9
  app_tests.SectionNavigation=9
  lists_tests.TabDialog=8
  lists_tests.GridTest=8
  app_tests.SettingsSave=8
  kit_tests.InstanceMessage=7
  lists_tests.TabTest=6
  kit_tests.DialogSize=6
  e2e_tests.StoredBackground=6
  app_tests.SettingsLoad=6
  app_tests.MainHandlerEvents=6
  lists_tests.RowsPerLoad=5
  kit_tests.KitRelease=5
  app_tests.SettingsUi=5
)
