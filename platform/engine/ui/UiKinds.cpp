/*
 * Registers the interface's enums and component kinds with the ComponentRegistry under the names
 * that data uses for them. The work happens in the initialisers of namespace-scope objects, before
 * any function here is called for it: first one chained expression for the enums, then an entry
 * for each component kind. LinkUiKinds gives other code a symbol to refer to, which brings these
 * initialisers into the program.
 */
#include "platform/engine/ui/UiKinds.h"

#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasScaler.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutElement.h"
#include "platform/engine/ui/Mask.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/StringPicker.h"
#include "platform/engine/ui/StringPickerItem.h"
#include "platform/engine/ui/Text.h"

namespace vesko::engine {

// Empty because the reference to it is what counts. A linker takes an object file out of a static
// library when the program needs one of its symbols, and the initialisers below come along with
// it. Without such a reference they could be left out, and the names would be unknown at run time
// with no error from the build.
void LinkUiKinds() {}

namespace {

// Asks for the instance at each use instead of keeping a reference in another static, which would
// have to be initialised ahead of g_bEnums.
ComponentRegistry& R() { return ComponentRegistry::Instance(); }

// One initialiser runs the whole chain from left to right, and && stops it at the first call that
// answers false, leaving the later enums unregistered. The strings are what data must spell, and
// they need not follow the C++ name: StartAxis is "GridLayoutGroup.Axis", and the font style and
// wrap modes nested in Text have no prefix. The compiler does not compare the lists with the
// enums, so a new enumerator must be added here by hand. Nothing reads the resulting flag, hence
// maybe_unused.
[[maybe_unused]] const bool g_bEnums =
    R().RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                                {"UpperCenter", TextAnchor::UpperCenter},
                                                {"UpperRight", TextAnchor::UpperRight},
                                                {"MiddleLeft", TextAnchor::MiddleLeft},
                                                {"MiddleCenter", TextAnchor::MiddleCenter},
                                                {"MiddleRight", TextAnchor::MiddleRight},
                                                {"LowerLeft", TextAnchor::LowerLeft},
                                                {"LowerCenter", TextAnchor::LowerCenter},
                                                {"LowerRight", TextAnchor::LowerRight}}) &&
    R().RegisterEnum<Canvas::RenderMode>("Canvas.RenderMode",
                                         {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
                                          {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera},
                                          {"WorldSpace", Canvas::RenderMode::WorldSpace}}) &&
    R().RegisterEnum<CanvasScaler::ScaleMode>(
        "CanvasScaler.ScaleMode",
        {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
         {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}}) &&
    R().RegisterEnum<CanvasScaler::ScreenMatchMode>(
        "CanvasScaler.ScreenMatchMode",
        {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
         {"Expand", CanvasScaler::ScreenMatchMode::Expand},
         {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}}) &&
    R().RegisterEnum<ContentSizeFitter::FitMode>(
        "ContentSizeFitter.FitMode", {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                                      {"MinSize", ContentSizeFitter::FitMode::MinSize},
                                      {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}}) &&
    R().RegisterEnum<GridLayoutGroup::Corner>("GridLayoutGroup.Corner",
                                              {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                                               {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                                               {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                                               {"LowerRight", GridLayoutGroup::Corner::LowerRight}}) &&
    R().RegisterEnum<GridLayoutGroup::StartAxis>("GridLayoutGroup.Axis",
                                                 {{"Horizontal", GridLayoutGroup::StartAxis::Horizontal},
                                                  {"Vertical", GridLayoutGroup::StartAxis::Vertical}}) &&
    R().RegisterEnum<GridLayoutGroup::Constraint>(
        "GridLayoutGroup.Constraint", {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                                       {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                                       {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}}) &&
    R().RegisterEnum<Image::Type>("Image.Type", {{"Simple", Image::Type::Simple},
                                                 {"Sliced", Image::Type::Sliced},
                                                 {"Tiled", Image::Type::Tiled},
                                                 {"Filled", Image::Type::Filled}}) &&
    R().RegisterEnum<Image::FillMethod>("Image.FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                             {"Vertical", Image::FillMethod::Vertical},
                                                             {"Radial90", Image::FillMethod::Radial90},
                                                             {"Radial180", Image::FillMethod::Radial180},
                                                             {"Radial360", Image::FillMethod::Radial360}}) &&
    R().RegisterEnum<Text::FontStyle>("FontStyle", {{"Normal", Text::FontStyle::Normal},
                                                    {"Bold", Text::FontStyle::Bold},
                                                    {"Italic", Text::FontStyle::Italic},
                                                    {"BoldAndItalic", Text::FontStyle::BoldAndItalic}}) &&
    R().RegisterEnum<Text::HorizontalWrapMode>(
        "HorizontalWrapMode",
        {{"Wrap", Text::HorizontalWrapMode::Wrap}, {"Overflow", Text::HorizontalWrapMode::Overflow}}) &&
    R().RegisterEnum<Text::VerticalWrapMode>(
        "VerticalWrapMode",
        {{"Truncate", Text::VerticalWrapMode::Truncate}, {"Overflow", Text::VerticalWrapMode::Overflow}}) &&
    R().RegisterEnum<Selectable::Transition>("Selectable.Transition",
                                             {{"None", Selectable::Transition::None},
                                              {"ColorTint", Selectable::Transition::ColorTint},
                                              {"SpriteSwap", Selectable::Transition::SpriteSwap},
                                              {"Animation", Selectable::Transition::Animation}}) &&
    R().RegisterEnum<InputField::ContentType>("InputField.ContentType",
                                              {{"Standard", InputField::ContentType::Standard},
                                               {"Autocorrected", InputField::ContentType::Autocorrected},
                                               {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                               {"DecimalNumber", InputField::ContentType::DecimalNumber},
                                               {"Alphanumeric", InputField::ContentType::Alphanumeric},
                                               {"Name", InputField::ContentType::Name},
                                               {"EmailAddress", InputField::ContentType::EmailAddress},
                                               {"Password", InputField::ContentType::Password},
                                               {"Pin", InputField::ContentType::Pin},
                                               {"Custom", InputField::ContentType::Custom}}) &&
    R().RegisterEnum<InputField::LineType>("InputField.LineType",
                                           {{"SingleLine", InputField::LineType::SingleLine},
                                            {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
                                            {"MultiLineNewline", InputField::LineType::MultiLineNewline}}) &&
    R().RegisterEnum<InputField::CharacterValidation>(
        "InputField.CharacterValidation",
        {{"None", InputField::CharacterValidation::None},
         {"Integer", InputField::CharacterValidation::Integer},
         {"Decimal", InputField::CharacterValidation::Decimal},
         {"Alphanumeric", InputField::CharacterValidation::Alphanumeric},
         {"Name", InputField::CharacterValidation::Name},
         {"EmailAddress", InputField::CharacterValidation::EmailAddress}}) &&
    R().RegisterEnum<Scrollbar::Direction>("Scrollbar.Direction",
                                           {{"LeftToRight", Scrollbar::Direction::LeftToRight},
                                            {"RightToLeft", Scrollbar::Direction::RightToLeft},
                                            {"BottomToTop", Scrollbar::Direction::BottomToTop},
                                            {"TopToBottom", Scrollbar::Direction::TopToBottom}}) &&
    R().RegisterEnum<ScrollRect::MovementType>("ScrollRect.MovementType",
                                               {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                                {"Elastic", ScrollRect::MovementType::Elastic},
                                                {"Clamped", ScrollRect::MovementType::Clamped}}) &&
    R().RegisterEnum<ScrollRect::ScrollbarVisibility>(
        "ScrollRect.ScrollbarVisibility",
        {{"Permanent", ScrollRect::ScrollbarVisibility::Permanent},
         {"AutoHide", ScrollRect::ScrollbarVisibility::AutoHide},
         {"AutoHideAndExpandViewport", ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport}}) &&
    R().RegisterEnum<Slider::Direction>("Slider.Direction",
                                        {{"LeftToRight", Slider::Direction::LeftToRight},
                                         {"RightToLeft", Slider::Direction::RightToLeft},
                                         {"BottomToTop", Slider::Direction::BottomToTop},
                                         {"TopToBottom", Slider::Direction::TopToBottom}});

}  // namespace

// Initialisers in one file run from top to bottom, so the enums above are registered before those
// of the component entries run. Keep the enum block first if an entry comes to depend on one.
VESKO_COMPONENT(RectTransform);
VESKO_COMPONENT(LayoutElement);
VESKO_COMPONENT(LayoutGroup);
// The shared base of the next two kinds, which has an entry of its own ahead of them.
VESKO_COMPONENT(HorizontalOrVerticalLayoutGroup);
// The extra argument tells the registry the C++ base, which it could not find out from the type by
// itself. A further kind built on a registered base would state it in the same way.
VESKO_COMPONENT(HorizontalLayoutGroup, .Base<HorizontalOrVerticalLayoutGroup>());
VESKO_COMPONENT(VerticalLayoutGroup, .Base<HorizontalOrVerticalLayoutGroup>());
// Names no base here, unlike the two kinds above. Its corner, axis and constraint values are in
// the enum chain.
VESKO_COMPONENT(GridLayoutGroup);
VESKO_COMPONENT(ContentSizeFitter);
// UiScene finds canvases by their C++ type, not by the name registered here, so renaming an entry
// affects data that names the kind but not how the scene is drawn or hit.
VESKO_COMPONENT(Canvas);
VESKO_COMPONENT(CanvasScaler);
// UiScene takes note of a raycaster when it sits on the same object as an enabled canvas. Anywhere
// else, a template that adds one changes nothing in the lists for hits.
VESKO_COMPONENT(GraphicRaycaster);
VESKO_COMPONENT(Camera);
// UiScene treats any type derived from Graphic as a graphic, so a new derived kind needs an entry
// here to be named in data, but no change there.
VESKO_COMPONENT(Graphic);
VESKO_COMPONENT(Image);
VESKO_COMPONENT(RawImage);
// The enums for its font style and its two wrap modes are registered without the "Text." prefix.
// "Overflow" occurs in both wrap modes without a clash in C++, as each list is tied to its own
// enum type.
VESKO_COMPONENT(Text);
// For UiScene this clips the objects below when MaskEnabled answers true and the object has a
// RectTransform, and it hands over its graphic as the shape.
VESKO_COMPONENT(Mask);
// Clips the objects below to the rectangle alone, with no graphic as the shape; it too needs a
// RectTransform on the object.
VESKO_COMPONENT(RectMask2D);
// Has no effect of its own on screen: UiScene folds its alpha and hit blocking into the items of
// its object and of everything below.
VESKO_COMPONENT(CanvasGroup);
VESKO_COMPONENT(Selectable);
VESKO_COMPONENT(Button);
// Three enums belong to this kind: content type, line type and character validation. Names such as
// "Alphanumeric" and "EmailAddress" appear in two of them, so a value has to be looked up under
// its own enum.
VESKO_COMPONENT(InputField);
VESKO_COMPONENT(NativeKeyboardField);
// Its directions have the same four names as those of Slider, yet they are separate C++ types and
// are registered separately. A change to one list does not reach the other.
VESKO_COMPONENT(Scrollbar);
VESKO_COMPONENT(ScrollRect);
VESKO_COMPONENT(Slider);
VESKO_COMPONENT(StringPicker);
VESKO_COMPONENT(PickerScrollRect);
// A kind added to the interface needs its header included above and an entry in this list; any
// enum that data names for it goes into the chain.
VESKO_COMPONENT(StringPickerItem);

}  // namespace vesko::engine
