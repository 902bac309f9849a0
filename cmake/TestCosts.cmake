# Seconds the longest suites take in a full run on 8 lanes with the machine otherwise idle.
# ctest starts the costliest tests first only when it knows what they cost, and a fresh
# clone has no record of earlier runs: without this table the longest suites, declared
# last, started last and the whole run waited on them alone at its end. Only suites of
# about 5 s and more are listed; the others fill the gaps in any order. A figure only
# orders the run: it is no limit, and a stale one costs a little time, nothing more.
set(TM_TEST_COSTS
  kit_tests.DeepMarkup=40
  runner.WineEnvRunsShareAPrefix=35
  e2e_tests.BrokenPackage=33
  bench.LoadSmoke=31
  kit_tests.DialogPictures=26
  kit_tests.MenuTest=23
  controls_tests.LongTitles=23
  controls_tests.HandlerDeletesItsDialogLastTags=23
  controls_tests.HandlerDeletesItsDialog=21
  e2e_tests.StartAndClose=20
  kit_tests.KitHandlerDeletesInOperation=17
  controls_tests.HandlerDeletesParentInDialogLastTags=16
  controls_tests.HandlerDeletesItsDialogMiddleTags=16
  controls_tests.HandlerDeletesControlInDialogLastTags=16
  controls_tests.HandlerDeletesControlInDialog=16
  controls_tests.HandlerDeletesParentInDialog=15
  kit_tests.LoadBudgetTest=13
  kit_tests.HeapOfHostedObjects=12
  controls_tests.HandlerDeletesParentInDialogMiddleTags=12
  controls_tests.HandlerDeletesControlInDialogMiddleTags=12
  e2e_tests.SingleInstance=11
  controls_tests.ComboBox=11
  runner.FaultAfterPassFails=10
  kit_tests.Panels=10
  kit_tests.DrawUtils=10
  kit_tests.DialogControlCount=10
  controls_tests.HandlerDeletesControl=10
  kit_tests.HeapOfDeletedDialogs=9
  lists_tests.ListTest=8
  app_tests.SettingsSave=8
  app_tests.SectionNavigation=8
  lists_tests.TabDialog=7
  lists_tests.PagesOfTabsPerLoad=7
  kit_tests.PackageMembers=7
  kit_tests.InstanceMessage=7
  kit_tests.DialogSize=7
  controls_tests.RichEditContentLimit=7
  lists_tests.GridTest=6
  kit_tests.UiPackage=6
  e2e_tests.StoredBackground=5
  bench.InputSmoke=3
  app_tests.SettingsLoad=5
)
