// CPanelGroup: the control builders, the add steps, look-ups, clean-up and alignment sets.
#include <string>
#include <vector>

#include "app/zarn_app.h"
#include "engine/zarn_string_std.h"
#include "graphics/zarn_font.h"
#include "ui/zarn_tweakpanel.h"

namespace
{

// The tokens of a text split at the separator, up to the first empty one.
std::vector<std::string> Tokens(String const& text, char separator)
{
    // With '|', "a|b||c" gives a and b: the token between the two adjacent bars is empty and ends
    // the loop, so c is dropped. A trailing separator adds nothing, and an empty text gives an
    // empty list.
    std::vector<std::string> out;
    std::string all(text.c());
    size_t from = 0;
    while (from <= all.size())
    {
        size_t cut = all.find(separator, from);
        std::string token =
            all.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        if (token.empty()) break;
        out.push_back(token);
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    return out;
}

SmartVariable FromBool(bool on)
{
    SmartVariable v;
    v.FromBool(on);
    return v;
}

SmartVariable FromInt(int n)
{
    SmartVariable v;
    v.FromInt(n);
    return v;
}

// The change functions the builders give the widgets.
void ReportHidingTouches(CPanelControl* control)
{
    // The flag is a static of CPanel, so it is shared by all panels. It is raised before the
    // report and also when the control has no panel.
    CPanel::mForceNoTouching = true;
    if (CPanel* panel = control->Panel()) panel->DoControlChanged(control);
}

}  // namespace

CPanelGroup::CPanelGroup()
{
    mName = "";
    // The header button is only prepared here. The page's layout sizes it, makes the page its
    // target and adds it if the group is collapsible.
    mHeaderButton.mNotifyOnPress = true;
    mHeaderButton.mNotifyOnRelease = false;
    mHeaderButton.mDoubleTapPress = false;
    mHeaderButton.SetFlag(CPU::kVisible, true);
}

CPanelGroup::~CPanelGroup()
{
    // The sets are stored as untyped pointers, so each needs its real type back to be deleted
    // properly. The controls are not freed here: they are also in the page's list, and
    // CPanelRollout::Reset deletes them from there.
    for (int i = 0; i < mAlignSets.GetCount(); i++)
        delete static_cast<Array<CPanelControl*>*>(mAlignSets[i]);
}

CPanel* CPanelGroup::Panel()
{
    return mPage ? mPage->mPanel : nullptr;
}

// The common last step of the builders: it enters the control in both the page's and the group's
// list and asks for a layout. It does not make the control a child of the page; the layout does
// that, and only for expanded groups.
void CPanelGroup::Place(CPanelControl* control, bool withColor)
{
    CPanel* panel = Panel();
    // A text colour with zero alpha counts as not set, so the control keeps its own. AddControl
    // passes false and never recolours a control it was handed.
    if (withColor && panel && panel->mTextColor.a != 0.0f) control->SetTextColor(panel->mTextColor);
    if (mPage) mPage->mControls.Add(control);
    control->mPage = mPage;
    control->mGroup = this;
    mControls.Add(control);
    if (mPage) mPage->mNeedsLayout = true;
    // Fills in a height only where none was chosen: a row already 48 high stays 48, while a zero
    // becomes the panel's default, or 35 without a panel.
    if (control->h == 0.0f) control->h = panel ? panel->mDefaultControlHeight : 35.0f;
}

CPanelControl* CPanelGroup::AddControl(CPanelControl* control)
{
    Place(control, false);
    return control;
}

CPanelControl* CPanelGroup::AddStatic(String name)
{
    CPanelControl* control = new CPanelControl;
    control->SetName(name);
    Place(control, true);
    return control;
}

CPanelControl_Rollout* CPanelGroup::AddRollout(String name, String text, CPanelRollout* target)
{
    CPanelControl_Rollout* control = new CPanelControl_Rollout;
    control->SetName(name);
    control->mText = text;
    control->mTarget = target;
    Place(control, true);
    return control;
}

CPanelControl_Checkbox* CPanelGroup::AddCheckbox(String name, bool on)
{
    CPanelControl_Checkbox* control = new CPanelControl_Checkbox;
    control->SetName(name);
    control->SetValue(FromBool(on));
    Place(control, true);
    // Attached after the starting state is set, so that first SetValue cannot reach the callback
    // and count as a change by the user.
    control->mCheckBox.mCallback = [control](Button*) { ReportHidingTouches(control); };
    return control;
}

CPanelControl_Slider* CPanelGroup::AddSlider(String name, float value)
{
    CPanel* panel = Panel();
    CPanelControl_Slider* control = new CPanelControl_Slider;
    // The template is copied before the callbacks are assigned, so the copy cannot replace them.
    if (panel) control->mSlider.Copy(&panel->mSliderTemplate);
    auto report = [control] {
        if (CPanel* owner = control->Panel()) owner->DoControlChanged(control);
    };
    control->mSlider.mChangeCallback = [report](void*) { report(); };
    control->mSlider.mReleaseCallback = [report](Slider*) { report(); };
    // In a draggable panel, one slider is enough to stop the page itself from taking touches,
    // while its children can still be hit. This changes the whole page, not just the slider's row.
    if (panel && panel->mDraggable && mPage)
    {
        mPage->SetFlag(CPU::kTouchable, false);
        mPage->SetFlag(CPU::kHitChildrenOutside, true);
    }
    control->SetName(name);
    SmartVariable v;
    v.FromFloat(value);
    // The callbacks are already attached, but the control has no page until Place, so Panel() is
    // null and a callback fired here reports nothing.
    control->SetValue(v);
    Place(control, true);
    float templateHeight = panel ? panel->mSliderTemplate.h : 0.0f;
    float usable = gAppPtr ? gAppPtr->UsableHeight() : 0.0f;
    // Runs after Place to override the default height. A 40 high template with a spacing of 6
    // gives 52. With no application the usable height is 0, so the default stays. A positive
    // template height also implies that panel is not null.
    if (templateHeight > 0.0f && templateHeight < usable)
        control->h = templateHeight + 2.0f * panel->mControlSpacing;
    return control;
}

CPanelControl_Radiobutton* CPanelGroup::AddRadiobutton(String name, bool on)
{
    CPanelControl_Radiobutton* control = new CPanelControl_Radiobutton;
    control->SetName(name);
    control->SetValue(FromBool(on));
    Place(control, true);
    return control;
}

CPanelControl_Button* CPanelGroup::AddButton(String name)
{
    CPanelControl_Button* control = new CPanelControl_Button;
    control->SetName(name);
    Place(control, true);
    // Needs Place first: only then can Buttonize reach the panel and let it adjust the new button.
    control->Buttonize(false, false);
    return control;
}

CPanelControl_Button* CPanelGroup::AddButton(String name, Sprite* sprite)
{
    CPanelControl_Button* control = AddButton(name);
    // Set after placing, so the sprite's height replaces the default one. Place has already asked
    // for a layout, which will pick it up.
    control->SetSprite(sprite);
    return control;
}

CPanelControl_Textbox* CPanelGroup::AddTextbox(String name, String value, String allowed)
{
    CPanel* panel = Panel();
    CPanelControl_Textbox* control = new CPanelControl_Textbox;
    TextBox& box = control->mTextBox;
    if (panel) box.Copy(&panel->mTextBoxTemplate);
    box.mCallback = [control](void*) { ReportHidingTouches(control); };
    // The template's font wins, and the panel's font only fills a gap.
    if (!box.mFont && panel) box.mFont = panel->mPanelFont;
    control->SetName(name);
    control->SetValue(SmartVariable(value));
    if (allowed.Len() > 0)
    {
        box.mAllowed = String(allowed.c());
        // The bit is added to whatever filter the template brought. An empty allowed text leaves
        // the template's filter as it is.
        box.mFilter |= TextBox::kFilterAllow;
    }
    // With an inset of 4 and a line height of 20 the row is 29 high. The result is set before
    // Place, so the default height does not replace it.
    control->h =
        static_cast<float>(box.mInsetY) + (box.mFont ? box.mFont->mLineHeight : 0.0f) + 5.0f;
    Place(control, true);
    return control;
}

CPanelControl_Keygrabber* CPanelGroup::AddKeyGrabber(String name, int key)
{
    CPanelControl_Keygrabber* control = new CPanelControl_Keygrabber;
    control->SetName(name);
    control->SetValue(FromInt(key));
    Place(control, true);
    return control;
}

// Builds the page that a list box opens and returns its single group for the choices, or null
// without a panel. The name becomes the page's title only; the group stays unnamed, so the layout
// reserves no title height for it.
CPanelGroup* CPanelGroup::MakeChoicePage(CPanelControl_Listbox* list, String name)
{
    CPanel* panel = Panel();
    if (!panel) return nullptr;
    CPanelRollout* page = panel->CreateRollout(String(""));
    page->mTitle = name;
    page->SetFlag(CPU::kTouchable, true);
    // This link is what makes the list's row button open the page, through
    // CPanelControl_Rollout::Notify.
    list->mTarget = page;
    page->mNeedsLayout = true;
    CPanelGroup* group = new CPanelGroup;
    group->mPage = page;
    group->mName = "";
    group->mBoxed = true;
    page->mGroups.Add(group);
    return group;
}

CPanelControl_Listbox* CPanelGroup::AddListbox(String name, String items, int selected,
                                               char separator)
{
    CPanelControl_Listbox* list = new CPanelControl_Listbox;
    list->SetName(name);
    // No choices exist yet, so this stores just the index; the label is filled in by the loop
    // below.
    list->SetValue(FromInt(selected));
    Place(list, true);
    CPanelGroup* choices = MakeChoicePage(list, name);
    if (!choices) return list;
    std::vector<std::string> tokens = Tokens(items, separator);
    for (size_t i = 0; i < tokens.size(); i++)
    {
        CPanelControl_Button* row = choices->AddButton(FromStdString(tokens[i]));
        // Buttonize made the row report to itself. Pointing it at the list lets
        // CPanelControl_Listbox::Notify see the choice.
        row->mButton->mNotifyTarget = list;
        list->mChoices.Add(row);
        // With "Low|Mid|High" split at '|' and selected = 1, the label becomes Mid. An index past
        // the last token leaves the label alone.
        if (static_cast<int>(i) == selected) list->mText = FromStdString(tokens[i]);
    }
    return list;
}

CPanelControl_Listbox* CPanelGroup::AddListbox(Sprite& face, Array<Sprite>& pictures, int selected)
{
    CPanelControl_Listbox* list = new CPanelControl_Listbox;
    list->mPictures = true;
    list->SetSprite(&face);
    list->SetValue(FromInt(selected));
    Place(list, true);
    CPanelGroup* choices = MakeChoicePage(list, String(""));
    if (!choices) return list;
    for (int i = 0; i < pictures.Size(); i++)
    {
        // The row keeps a pointer to the array's element, not a copy, so the array must outlive
        // the list and must not move its elements.
        CPanelControl_Button* row = choices->AddButton(String(""), &pictures.Element(i));
        row->mButton->mNotifyTarget = list;
        list->mChoices.Add(row);
    }
    return list;
}

// ---------------------------------------------------------------------------------------------

CPanelControl* CPanelGroup::FindControl(String name)
{
    for (int i = 0; i < mControls.GetCount(); i++)
        if (PanelNameMatches(Control(i)->mName, name)) return Control(i);
    return nullptr;
}

CPanelControl* CPanelGroup::FindControl(int id)
{
    for (int i = 0; i < mControls.GetCount(); i++)
        if (Control(i)->mID == id) return Control(i);
    return nullptr;
}

// The list is emptied before it is filled, so earlier entries are lost. The entries are
// CPanelControl pointers stored untyped.
void CPanelGroup::GetControls(int id, PointerList<void*>& out)
{
    while (out.GetCount() > 0) out.Remove(0);
    for (int i = 0; i < mControls.GetCount(); i++)
        if (Control(i)->mID == id) out.Add(Control(i));
}

void CPanelGroup::ClearControls()
{
    while (mControls.GetCount() > 0)
    {
        CPanelControl* control = Control(0);
        mControls.Remove(0);
        // The control leaves the group's list, the page's list and the page's children before it
        // is deleted, so none of them keeps a dead pointer. Controls that are not heap owned are
        // only unlinked.
        if (mPage)
        {
            mPage->mControls.Remove(control);
            mPage->RemoveCPU(control);
        }
        if (control->IsHeapOwned()) delete control;
    }
    // The sets hold bare pointers to the controls just removed, so they have to go as well.
    for (int i = 0; i < mAlignSets.GetCount(); i++)
        delete static_cast<Array<CPanelControl*>*>(mAlignSets[i]);
    while (mAlignSets.GetCount() > 0) mAlignSets.Remove(0);
}

// Records which controls are to share a left edge; the page's layout does the moving. Only
// controls already in the group are found, so this comes after adding them. A name borne by
// several controls takes them all in.
void CPanelGroup::Align(String names)
{
    auto* set = new Array<CPanelControl*>;
    for (std::string const& token : Tokens(names, '|'))
        for (int i = 0; i < mControls.GetCount(); i++)
            if (PanelNameMatches(Control(i)->mName, FromStdString(token))) set->Add(Control(i));
    // A set that matched nothing is dropped; one that is kept belongs to the group.
    if (set->Size() > 0)
        mAlignSets.Add(set);
    else
        delete set;
}
