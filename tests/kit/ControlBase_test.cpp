/*
 * Tests the base control: how each attribute is parsed and what ApplyAttribute answers, how ids
 * come from process-wide counters, and how children and decorations form a tree that can be
 * searched and pruned. It also covers how owner chains, visibility and repaint requests reach the
 * parent, and how a container builds a subtree from XML through the kit's control registry.
 * Controls sit over RecordingParent, which records repaint requests, events and removal notices
 * for the tests to count. Each attribute case runs twice on a new control, once loading and once
 * not.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "TestControls.h"
#include "kit/ControlEvent.h"
#include "kit/XmlAccess.h"

namespace {

using kittest::Narrow;
using kittest::RecordingParent;
using kittest::TaggedControl;

// ---------------------------------------------------------------------------------------
// Attributes

struct AttributeCase {
  LPCWSTR name;
  LPCWSTR value;
  HRESULT whileLoading;  // the answer with loading TRUE; the later answer is 0 unless E_FAIL
  std::function<bool(const CControlBase&)> holds;
};

TEST(ControlAttributes, AnswerAndEffectOfEachName) {
  // In these cases show accepts only lowercase "true" or a number above zero, and disable accepts
  // "1" but not "true". Other values turn the flag off instead of being refused, except that an
  // empty disable is refused. Attribute names are case-sensitive, so "Show" is unknown.
  const AttributeCase cases[] = {
      {L"id", L"42", 1, [](const CControlBase& c) { return c.GetObjectId() == 42; }},
      {L"id", L"", 1, [](const CControlBase& c) { return c.GetObjectId() == 0; }},
      {L"name", L" Some Name ", 1, [](const CControlBase& c) { return c.GetObjectName() == L" Some Name "; }},
      {L"show", L"1", 1, [](const CControlBase& c) { return c.IsVisible() == TRUE; }},
      {L"show", L"true", 1, [](const CControlBase& c) { return c.IsVisible() == TRUE; }},
      {L"show", L"2", 1, [](const CControlBase& c) { return c.IsVisible() == TRUE; }},
      {L"show", L"TRUE", 1, [](const CControlBase& c) { return c.IsVisible() == FALSE; }},
      {L"show", L"0", 1, [](const CControlBase& c) { return c.IsVisible() == FALSE; }},
      {L"show", L"-1", 1, [](const CControlBase& c) { return c.IsVisible() == FALSE; }},
      {L"show", L"yes", 1, [](const CControlBase& c) { return c.IsVisible() == FALSE; }},
      {L"show", L"", 1, [](const CControlBase& c) { return c.IsVisible() == FALSE; }},
      {L"sub-show", L"0", 1, [](const CControlBase& c) { return c.IsSubShow() == FALSE; }},
      {L"disable", L"1", 1, [](const CControlBase& c) { return c.IsDisabled() == TRUE; }},
      {L"disable", L"true", 1, [](const CControlBase& c) { return c.IsDisabled() == FALSE; }},
      {L"disable", L"", E_FAIL, [](const CControlBase& c) { return c.IsDisabled() == FALSE; }},
      {L"response", L"0", 1, [](const CControlBase& c) { return c.IsResponsive() == FALSE; }},
      {L"tabstop", L"true", 1, [](const CControlBase& c) { return c.IsTabStop() == TRUE; }},
      {L"pos", L"", E_FAIL, [](const CControlBase& c) { return c.GetPositionText().IsEmpty(); }},
      {L"pos", L"1,2,3", 1, [](const CControlBase& c) { return c.GetPositionText() == L"1,2,3"; }},
      {L"width", L"", E_FAIL, [](const CControlBase& c) { return c.GetFixedWidth() == 0; }},
      {L"width", L"25px", 1,
       [](const CControlBase& c) { return c.GetFixedWidth() == 25 && c.GetBounds() == CRect(0, 0, 25, 0); }},
      // Numbers past the integer range are held at the limit, not wrapped around.
      {L"width", L"99999999999", 1,
       [](const CControlBase& c) { return c.GetFixedWidth() == 1000000 && c.GetBounds().Width() == 1000000; }},
      {L"height", L"-99999999999", 1,
       [](const CControlBase& c) { return c.GetFixedHeight() == -1000000 && c.GetBounds().Height() == -1000000; }},
      {L"id", L"4294967338", 1, [](const CControlBase& c) { return c.GetObjectId() == 1000000; }},
      {L"tip-width", L"2147483648", 1, [](const CControlBase& c) { return c.GetTipWidth() == 1000000; }},
      {L"height", L"", E_FAIL, [](const CControlBase& c) { return c.GetFixedHeight() == 0; }},
      {L"height", L"7", 1,
       [](const CControlBase& c) { return c.GetFixedHeight() == 7 && c.GetBounds() == CRect(0, 0, 0, 7); }},
      {L"menupos", L"", E_FAIL, [](const CControlBase& c) { return c.GetMenuPosCount() == 0; }},
      {L"taskmsg", L"3", 1, [](const CControlBase& c) { return c.GetTaskMsg() == 3; }},
      {L"img-ecm", L"5", 1, [](const CControlBase& c) { return c.GetImageEcm() == 5; }},
      {L"tip-width", L"120", 1, [](const CControlBase& c) { return c.GetTipWidth() == 120; }},
      {L"process-msg", L"", 1, [](const CControlBase& c) { return c.GetProcessMsg() == 0; }},
      {L"shortcut", L"", E_FAIL, [](const CControlBase& c) { return c.GetShortcutKey() == 0; }},
      {L"shortcut", L"Ctrl+F5", 1,
       [](const CControlBase& c) { return c.GetShortcutKey() == VK_F5 && c.GetShortcutModifiers() == VK_CONTROL; }},
      {L"cursor", L"", E_FAIL, [](const CControlBase& c) { return c.GetCursor() == nullptr; }},
      {L"cursor", L"hand", 1,
       [](const CControlBase& c) { return c.GetCursor() == LoadCursorW(nullptr, IDC_HAND); }},
      {L"cursor", L"Hand", 1, [](const CControlBase& c) { return c.GetCursor() == nullptr; }},
      {L"duimsg", L"", E_FAIL, [](const CControlBase& c) { return !c.GetEventReportFlags().mouseMove; }},
      {L"duimsg", L"mousemove|bogus||mouserup|KEYDOWN", 1,
       [](const CControlBase& c) {
         // The value is split on '|': empty and unknown pieces are skipped without failing the
         // attribute, names are case-sensitive so KEYDOWN sets nothing, and mouserup sets
         // mouseRightUp.
         const EventReportFlags& f = c.GetEventReportFlags();
         return f.mouseMove && f.mouseRightUp && !f.keyDown && !f.mouseLeftDown;
       }},
      {L"Show", L"0", E_FAIL, [](const CControlBase& c) { return c.IsVisible() == TRUE; }},
      {L"unknown", L"1", E_FAIL, [](const CControlBase&) { return true; }},
  };
  for (const AttributeCase& c : cases) {
    for (BOOL loading : {TRUE, FALSE}) {
      // With no parent each case checks the control alone; width=25px keeps the number and drops
      // the unit, giving bounds (0,0,25,0).
      CControlBase control(nullptr, nullptr);
      // E_FAIL stays E_FAIL in both runs; any other case answers 1 while loading and 0 after, for
      // example width=25px gives 1 and then 0.
      HRESULT expected = c.whileLoading == E_FAIL ? E_FAIL : (loading ? 1 : 0);
      EXPECT_EQ(expected, control.ApplyAttribute(c.name, c.value, loading))
          << Narrow(c.name) << "=\"" << Narrow(c.value) << "\" loading " << loading;
      EXPECT_TRUE(c.holds(control)) << Narrow(c.name) << "=\"" << Narrow(c.value) << "\"";
    }
  }
}

TEST(ControlAttributes, ActionAndTipExpandStringReferences) {
  kittest::ScratchKit kit;
  kit.Write(L"xml\\resource.xml", kittest::ResourceXml(R"(<res type="str" name="site" value="example.org"/>)"));
  // Start loads the string table so that [site] resolves; a name not in the table, like [none], is
  // left as written.
  kit.Start();
  CControlBase control(nullptr, nullptr);
  EXPECT_EQ(1, control.ApplyAttribute(L"action", L"link:https://[site]/", TRUE));
  EXPECT_STREQ(L"link:https://example.org/", control.GetActionText());
  EXPECT_EQ(0, control.ApplyAttribute(L"tip", L"Visit [site] [none]", FALSE));
  EXPECT_STREQ(L"Visit example.org [none]", control.GetTipText());
  // An empty action is accepted and stored empty, unlike the refused empty values of pos or width.
  EXPECT_EQ(1, control.ApplyAttribute(L"action", L"", TRUE));
  EXPECT_STREQ(L"", control.GetActionText());
}

// ApplyAttribute sets the disabled state through the virtual SetDisabledFlag, so a container's
// override sees both the 1 and the 0.
TEST(ControlAttributes, DisableGoesThroughTheOverridableSetter) {
  struct Container : CControlBase {
    using CControlBase::CControlBase;
    void SetDisabledFlag(BOOL disable) override {
      CControlBase::SetDisabledFlag(disable);
      ++calls;
    }
    int calls = 0;
  } control(nullptr, nullptr);
  control.ApplyAttribute(L"disable", L"1", TRUE);
  control.ApplyAttribute(L"disable", L"0", TRUE);
  EXPECT_EQ(2, control.calls);
  EXPECT_FALSE(control.IsDisabled());
}

// ---------------------------------------------------------------------------------------
// Construction and ids

TEST(ControlIds, CodeBuiltControlsTakeTheirArgumentsAndReportKeys) {
  // Code-built controls keep the given id and bounds, take the three flags as passed, start with
  // sub-show off and report key-downs. Controls built for XML start shown, sub-shown and
  // responsive, report no key-downs and have process-msg 1.
  RecordingParent parent;
  CControlBase control(nullptr, &parent, 77, CRect(1, 2, 3, 4), FALSE, TRUE, FALSE);
  EXPECT_EQ(77u, control.GetObjectId());
  EXPECT_EQ(CRect(1, 2, 3, 4), control.GetBounds());
  EXPECT_FALSE(control.IsVisible());
  EXPECT_FALSE(control.IsSubShow());
  EXPECT_TRUE(control.IsDisabled());
  EXPECT_FALSE(control.IsResponsive());
  EXPECT_TRUE(control.GetEventReportFlags().keyDown);

  CControlBase fromXml(nullptr, &parent);
  EXPECT_TRUE(fromXml.IsVisible());
  EXPECT_TRUE(fromXml.IsSubShow());
  EXPECT_TRUE(fromXml.IsResponsive());
  EXPECT_FALSE(fromXml.GetEventReportFlags().keyDown);
  EXPECT_EQ(1, fromXml.GetProcessMsg());
}

TEST(ControlIds, ControlCounterRunsTo20000AndGoesBackTo10000) {
  // The counter is process-wide: start wherever earlier objects left it.
  UINT previous = std::make_unique<CControlBase>(nullptr, nullptr)->GetObjectId();
  ASSERT_GE(previous, 1000u);
  ASSERT_LE(previous, 20000u);
  int built = 0;
  // The 40000 cap ends the loop if the counter never reaches 20000, so a counter that never wraps
  // fails the test instead of hanging it.
  while (previous != 20000 && built < 40000) {
    UINT id = std::make_unique<CControlBase>(nullptr, nullptr)->GetObjectId();
    ASSERT_EQ(previous + 1, id);
    previous = id;
    ++built;
  }
  // After 20000 the next control gets 10000, and numbering goes on upward from there.
  EXPECT_EQ(10000u, std::make_unique<CControlBase>(nullptr, nullptr)->GetObjectId());
  EXPECT_EQ(10001u, std::make_unique<CControlBase>(nullptr, nullptr)->GetObjectId());

  // The object counter of plain objects goes on without wrapping, and code-built controls
  // leave the control counter alone.
  UINT objectId = CDuiObject().GetObjectId();
  EXPECT_GT(objectId, 20000u);
  CControlBase codeBuilt(nullptr, nullptr, 5, CRect(), TRUE, FALSE, TRUE);
  // The difference is 2 because the code-built control, made between the two plain objects, takes
  // one number from the object counter.
  EXPECT_EQ(objectId + 2, CDuiObject().GetObjectId());
  EXPECT_EQ(10002u, std::make_unique<CControlBase>(nullptr, nullptr)->GetObjectId());
}

// ---------------------------------------------------------------------------------------
// Tree

// A parent of three children (b with a grandchild) and two decorations.
struct SmallTree {
  RecordingParent dialog{CRect(0, 0, 300, 200), L"dlg"};
  // Root is code-built with id 1. The destructor deletes only root; the other controls are handed
  // to root through AppendChild and AppendDecoration.
  CControlBase* root = new TaggedControl(nullptr, &dialog, 1, CRect(0, 0, 300, 200), TRUE, FALSE, TRUE);
  CControlBase* a = nullptr;
  CControlBase* b = nullptr;
  CControlBase* grandchild = nullptr;
  CControlBase* c = nullptr;
  CControlBase* decoration = nullptr;

  SmallTree() {
    a = Add(root, 10, L"a");
    b = Add(root, 11, L"b");
    grandchild = Add(b, 30, L"deep");
    c = Add(root, 12, L"c");
    // The decoration reuses b's id 11 so the searches can show that children are found before
    // decorations.
    decoration = new TaggedControl(nullptr, root, 11, CRect(), TRUE, FALSE, TRUE);
    decoration->ApplyAttribute(L"name", L"frame", TRUE);
    root->AppendDecoration(decoration);
  }
  ~SmallTree() { delete root; }

  // Builds a tagged control with its parent already set, names it, then appends it; the caller
  // keeps only a pointer to a control the parent now holds.
  static CControlBase* Add(CControlBase* parent, UINT id, LPCWSTR name) {
    auto* control = new TaggedControl(nullptr, parent, id, CRect(), TRUE, FALSE, TRUE);
    control->ApplyAttribute(L"name", name, TRUE);
    parent->AppendChild(control);
    return control;
  }
};

TEST(ControlTree, SearchesChildrenDepthFirstBeforeDecorations) {
  SmallTree tree;
  EXPECT_EQ(tree.b, tree.root->FindChildById(11));  // the child, not the decoration with id 11
  EXPECT_EQ(tree.grandchild, tree.root->FindChildById(30));
  EXPECT_EQ(tree.grandchild, tree.root->FindChildByName(L"deep"));
  // A name held only by a decoration is still found once the children have been searched.
  EXPECT_EQ(tree.decoration, tree.root->FindChildByName(L"frame"));
  // Name lookup is case-sensitive.
  EXPECT_EQ(nullptr, tree.root->FindChildByName(L"Deep"));
  EXPECT_EQ(nullptr, tree.root->FindChildById(99));
  // A null child is ignored, so the count stays at the three children added.
  tree.root->AppendChild(nullptr);
  EXPECT_EQ(3u, tree.root->GetChildren().size());
}

TEST(ControlTree, RemovalDeletesOnlyChildrenAndTellsTheDialog) {
  SmallTree tree;
  // Decorations cannot be removed through RemoveChild and remain findable.
  EXPECT_FALSE(tree.root->RemoveChild(tree.decoration));
  EXPECT_EQ(tree.decoration, tree.root->FindChildByName(L"frame"));
  EXPECT_FALSE(tree.root->RemoveChild(tree.grandchild));  // not a direct child
  EXPECT_FALSE(tree.root->RemoveChild(nullptr));

  EXPECT_TRUE(tree.root->RemoveChild(tree.b));
  // The dialog is told of exactly one removal, b, and b's grandchild disappears along with it.
  ASSERT_EQ(1u, tree.dialog.removing.size());
  EXPECT_EQ(tree.b, tree.dialog.removing[0]);
  EXPECT_EQ(nullptr, tree.root->FindChildById(30));
  EXPECT_EQ(2u, tree.root->GetChildren().size());

  EXPECT_FALSE(tree.root->RemoveChildByIdOrName(L"", 10));  // both are needed
  EXPECT_FALSE(tree.root->RemoveChildByIdOrName(L"a", 0));
  EXPECT_TRUE(tree.root->RemoveChildByIdOrName(L"c", 999));  // either one matching is enough
  // Only a remains after b and c are gone.
  ASSERT_EQ(1u, tree.root->GetChildren().size());
  EXPECT_EQ(tree.a, tree.root->GetChildren()[0]);
}

TEST(ControlTree, RemovalClearsTheHoveredChild) {
  struct Hovering : TaggedControl {
    using TaggedControl::TaggedControl;
    void Hover(CControlBase* child) { m_hoveredChild = child; }
  };
  RecordingParent top;
  Hovering parent(nullptr, &top);
  auto* child = new CControlBase(nullptr, &parent);
  parent.AppendChild(child);
  parent.Hover(child);
  // Removing the hovered child resets the hovered pointer, so no pointer to the removed child is
  // left.
  EXPECT_TRUE(parent.RemoveChild(child));
  EXPECT_EQ(nullptr, parent.GetHoveredChild());
}

TEST(ControlTree, RemovesByTagFromTheLastAndEverything) {
  SmallTree tree;
  SmallTree::Add(tree.root, 13, L"plain");
  auto* plain = new CControlBase(nullptr, tree.root);
  tree.root->AppendChild(plain);
  tree.root->RemoveChildrenWithTag(L"base");  // the base tag of the tagged controls
  // All four tagged children go, including the one named "plain"; the untagged CControlBase is the
  // only one left.
  ASSERT_EQ(1u, tree.root->GetChildren().size());
  EXPECT_EQ(plain, tree.root->GetChildren()[0]);
  tree.root->RemoveAllChildren();
  EXPECT_TRUE(tree.root->GetChildren().empty());
  // RemoveAllChildren leaves the decoration in place.
  EXPECT_EQ(1u, tree.root->GetDecorations().size());
}

TEST(ControlTree, SubtreeMembership) {
  SmallTree tree;
  // Membership reaches grandchildren and decorations, but not into a sibling's subtree.
  EXPECT_TRUE(tree.b->IsInSubtree(tree.grandchild));
  EXPECT_TRUE(tree.root->IsInSubtree(tree.decoration));
  EXPECT_FALSE(tree.a->IsInSubtree(tree.grandchild));
}

// ---------------------------------------------------------------------------------------
// Owner chain, visibility, repaint requests

TEST(ControlOwners, DialogIsFoundThroughPopupsOnlyWhenAsked) {
  RecordingParent dialog(CRect(), L"dlg");
  RecordingParent popup(CRect(), L"popup");
  // The popup is owned by the dialog; the walk crosses from a popup to its owner only when asked
  // to.
  popup.owner = &dialog;
  CControlBase inDialog(nullptr, &dialog);
  CControlBase inPopup(nullptr, &popup);
  auto* nested = new CControlBase(nullptr, &inPopup);
  inPopup.AppendChild(nested);

  EXPECT_EQ(&dialog, inDialog.FindOwnerDialogObject(FALSE));
  // With FALSE, the walk from inside the popup finds no dialog.
  EXPECT_EQ(nullptr, nested->FindOwnerDialogObject(FALSE));
  EXPECT_EQ(&dialog, nested->FindOwnerDialogObject(TRUE));
  CControlBase orphan(nullptr, nullptr);
  EXPECT_EQ(nullptr, orphan.FindOwnerDialogObject(TRUE));
  // With no parent there is no host window to focus, so FocusHostWindow reports failure.
  EXPECT_FALSE(orphan.FocusHostWindow());
}

TEST(ControlOwners, VisibleOnlyWhenEveryControlUpToTheWindowIsShown) {
  RecordingParent popup(CRect(), L"popup");
  CControlBase top(nullptr, &popup);
  auto* middle = new CControlBase(nullptr, &top);
  top.AppendChild(middle);
  auto* leaf = new CControlBase(nullptr, middle);
  middle->AppendChild(leaf);
  EXPECT_TRUE(leaf->IsVisibleInTree());
  // Hiding the middle control hides everything below it, even though leaf's own flag stays on.
  middle->SetVisibleFlag(FALSE);
  EXPECT_FALSE(leaf->IsVisibleInTree());
  EXPECT_TRUE(top.IsVisibleInTree());  // a window parent ends the walk
}

TEST(ControlOwners, ContainsPointExcludesTheFarEdgesAndHiddenControls) {
  CControlBase control(nullptr, nullptr, 1, CRect(10, 10, 20, 20), TRUE, FALSE, TRUE);
  // Bounds are half-open: the left and top edges count as inside, while the right and bottom edges
  // (20) do not.
  EXPECT_TRUE(control.ContainsPoint(CPoint(10, 10)));
  EXPECT_TRUE(control.ContainsPoint(CPoint(19, 19)));
  EXPECT_FALSE(control.ContainsPoint(CPoint(20, 15)));
  EXPECT_FALSE(control.ContainsPoint(CPoint(15, 20)));
  control.SetVisibleFlag(FALSE);
  // A hidden control contains no point at all.
  EXPECT_FALSE(control.ContainsPoint(CPoint(15, 15)));
}

TEST(ControlRepaint, SetBoundsAsksForTheUnionOfOldAndNew) {
  RecordingParent parent;
  CControlBase control(nullptr, &parent, 1, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  control.SetBounds(CRect(50, 40, 60, 45));
  ASSERT_EQ(1u, parent.redraws.size());
  // The union of (0,0,10,10) and (50,40,60,45) takes the smallest left and top and the largest
  // right and bottom, giving (0,0,60,45).
  EXPECT_EQ(CRect(0, 0, 60, 45), parent.redraws[0].rc);
  EXPECT_TRUE(parent.redraws[0].refreshImage);
  EXPECT_EQ(&control, parent.redraws[0].child);

  control.SetVisibleFlag(FALSE);
  control.SetBounds(CRect(0, 0, 1, 1));  // hidden: moved quietly
  control.ApplyBounds(CRect(5, 5, 6, 6));
  EXPECT_EQ(1u, parent.redraws.size());
  EXPECT_EQ(CRect(5, 5, 6, 6), control.GetBounds());
}

TEST(ControlRepaint, RequestsReachTheParentWhenTheyShould) {
  RecordingParent parent;
  CControlBase control(nullptr, &parent, 1, CRect(0, 0, 10, 10), TRUE, FALSE, TRUE);
  control.SetVisibleAndRedraw(FALSE);    // hiding repaints the area left behind
  control.RequestRedraw(FALSE, FALSE);   // hidden: nothing
  control.RequestRedraw(FALSE, TRUE);    // unless asked even when hidden
  control.SetDisabledAndRedraw(TRUE);    // hidden: flag only
  control.SetDisabledAndRedraw(TRUE);    // no change: nothing
  control.SetVisibleFlag(TRUE);
  control.SetDisabledAndRedraw(FALSE);
  control.RequestRedrawRect(CRect(1, 1, 2, 2), FALSE);
  // The four requests are the hide, the forced request, the enable after showing again, and the
  // explicit rectangle.
  ASSERT_EQ(4u, parent.redraws.size());
  EXPECT_TRUE(parent.redraws[0].refreshImage);
  // The forced request was made with FALSE as its first argument, so it does not refresh the
  // image.
  EXPECT_FALSE(parent.redraws[1].refreshImage);
  EXPECT_EQ(CRect(0, 0, 10, 10), parent.redraws[2].rc);
  EXPECT_EQ(CRect(1, 1, 2, 2), parent.redraws[3].rc);
  EXPECT_TRUE(parent.redraws[3].refreshImage);
  EXPECT_FALSE(control.IsDisabled());
}

TEST(ControlInput, ShortcutReportsPressThenClickOnlyWithItsModifiers) {
  RecordingParent parent;
  CControlBase control(nullptr, &parent, 9, CRect(), TRUE, FALSE, TRUE);
  EXPECT_FALSE(control.HandleKeyDown(0, 1, 0));  // no shortcut: key 0 is nothing
  // Lowercase ctrl+f5 parses the same as Ctrl+F5.
  control.ApplyAttribute(L"shortcut", L"ctrl+f5", TRUE);
  // The right key with a modifiers argument of 0 is not the shortcut.
  EXPECT_FALSE(control.HandleKeyDown(VK_F5, 1, 0));
  EXPECT_TRUE(control.HandleKeyDown(VK_F5, 1, 0x11));
  // A matched shortcut reports the control's id 9 to the parent twice, first as a press and then
  // as a click.
  ASSERT_EQ(2u, parent.events.size());
  EXPECT_EQ(9u, parent.events[0].id);
  EXPECT_EQ(static_cast<UINT>(EVENT_PRESS), parent.events[0].event);
  EXPECT_EQ(static_cast<UINT>(EVENT_CLICK), parent.events[1].event);

  control.SetDisabledFlag(TRUE);
  EXPECT_FALSE(control.HandleKeyDown(VK_F5, 1, 0x11)) << "a disabled control ignores its shortcut";
  EXPECT_EQ(2u, parent.events.size());
}

// ---------------------------------------------------------------------------------------
// Loading from XML

// A container that builds its children through the kit's registry.
class TestBox : public CControlBase {
 public:
  using CControlBase::CControlBase;
  // GetTag and MatchesTag both answer from this one tag, "box", and the comparison is
  // case-sensitive.
  static LPCWSTR GetFactoryTag() { return L"box"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL MatchesTag(LPCTSTR tag) const override { return wcscmp(tag, GetFactoryTag()) == 0; }

  // Base loading applies this element's attributes first. Each child element is then made into a
  // control by the registry with this box as its parent and loaded with its own children. An area
  // goes to the decorations and anything else becomes a child; a tag the registry cannot build
  // gives null and is skipped.
  BOOL LoadFromXmlNode(XmlNodeHandle element, BOOL loadChildren) override {
    CControlBase::LoadFromXmlNode(element, loadChildren);
    if (!loadChildren) return TRUE;
    for (XmlNodeHandle node = element.GetFirstChild(); node.IsValid(); node = node.GetNextSibling()) {
      CControlBase* child = DuiSystem::ObtainInstance()->CreateControlForTag(node.GetName(), m_hostWnd, this);
      if (child == nullptr) continue;
      child->LoadFromXmlNode(node, TRUE);
      if (child->MatchesTag(L"area")) {
        AppendDecoration(child);
      } else {
        AppendChild(child);
      }
    }
    return TRUE;
  }
  // Counted so the test can tell that the hook ran exactly once for the outer element.
  BOOL OnAttributesApplied() override {
    ++attributesApplied;
    return TRUE;
  }
  int attributesApplied = 0;
};

class TestArea : public CControlBase {
 public:
  using CControlBase::CControlBase;
  static LPCWSTR GetFactoryTag() { return L"area"; }
  LPCTSTR GetTag() const override { return GetFactoryTag(); }
  BOOL MatchesTag(LPCTSTR tag) const override { return wcscmp(tag, GetFactoryTag()) == 0; }
};

TEST(ControlLoading, BuildsTheTreeOfAnElement) {
  kittest::ScratchKit kit;
  DuiSystem* system = kit.Start();
  // Both factories are added after Start so that the registry can build box and area elements.
  system->AddControlFactory(MakeControlFactory<TestBox>());
  system->AddControlFactory(MakeControlFactory<TestArea>());

  XmlDocumentHolder doc;
  ASSERT_EQ(pugi::status_ok, doc.LoadFromText(LR"(
    <box name="outer" id="5" pos="10,10,-10,-10" unknown="x">
      <box name="left" pos="0,0,%50,-0" show="0">
        <box name="leaf" pos="|-5,|-5" width="10" height="10"/>
      </box>
      <nosuchtag name="skipped"/>
      <area name="shade" pos="0,0,-0,20"/>
      <box name="right" pos="%50,0,-0,-0"/>
    </box>)", XmlDocumentHolder::kParseDefault).status);

  RecordingParent dialog(CRect(0, 0, 220, 120), L"dlg");
  TestBox outer(nullptr, &dialog);
  EXPECT_TRUE(outer.LoadFromXmlNode(doc.GetChild(L"box"), TRUE));
  EXPECT_EQ(1, outer.attributesApplied);
  EXPECT_EQ(5u, outer.GetObjectId());
  // The dialog is 220 x 120, so 10 in from each side gives (10,10,210,110); the unknown attribute
  // does not stop the load.
  EXPECT_EQ(CRect(10, 10, 210, 110), outer.GetBounds());

  ASSERT_EQ(2u, outer.GetChildren().size());
  ASSERT_EQ(1u, outer.GetDecorations().size());
  CControlBase* left = outer.GetChildren()[0];
  EXPECT_STREQ(L"left", left->GetObjectName());
  EXPECT_EQ(&outer, left->GetParentObject());
  EXPECT_FALSE(left->IsVisible());
  // Measured within outer: %50 of its 200 width is 100, so left spans 10 to 110, and -0 takes
  // outer's bottom edge, 110.
  EXPECT_EQ(CRect(10, 10, 110, 110), left->GetBounds());
  CControlBase* leaf = outer.FindChildByName(L"leaf");
  ASSERT_NE(nullptr, leaf);
  EXPECT_EQ(left, leaf->GetParentObject());
  // left's centre is (60,60); |-5 puts the corner 5 before it at (55,55), and a width and height
  // of 10 give (65,65).
  EXPECT_EQ(CRect(55, 55, 65, 65), leaf->GetBounds());
  // left was loaded with show="0", so the leaf under it is not visible in the tree.
  EXPECT_FALSE(leaf->IsVisibleInTree());
  // %50 starts right at outer's midpoint, 110, and -0 runs it to outer's right edge, 210.
  EXPECT_EQ(CRect(110, 10, 210, 110), outer.FindChildByName(L"right")->GetBounds());
  // The area went to the decorations; its bottom value of 20 is measured from outer's top, which
  // gives 30.
  EXPECT_EQ(CRect(10, 10, 210, 30), outer.GetDecorations()[0]->GetBounds());
  // The nosuchtag element produced no control, so nothing by that name exists.
  EXPECT_EQ(nullptr, outer.FindChildByName(L"skipped"));
}

}  // namespace
