#pragma once
// The fonts and string formats of the text controls (Label and the controls built around it).

#include "ui/runtime/element_core.h"
#include "ui/runtime/gdiplus_owners.h"

#include <optional>
#include <string>
#include <utility>

namespace tvl {

// Values of a text control's alignment field: horizontal and vertical placement of the text.
namespace label_alignment {
// 0 to 2 place the text horizontally and centre it vertically; 3 to 5 set both ways at once.
inline constexpr int kLeft = 0;         // near (also what an absent alignment gives)
inline constexpr int kCentre = 1;       // centre
inline constexpr int kRight = 2;        // far
inline constexpr int kCentreBoth = 3;   // centre both ways, which paints as kCentre does
inline constexpr int kTopLeft = 4;      // near both ways
inline constexpr int kBottomRight = 5;  // far both ways
}  // namespace label_alignment

// The text fields of a text control's create arguments. Each control names beside its create arguments what its
// absent fields become; a field absent there too is 0, and the font name the UI default.
struct TextStyleArgs {
  std::optional<std::string> fontName = std::nullopt;  // the UI default also when no font can be made from it
  std::optional<Argb> textColour = std::nullopt;
  std::optional<int> fontSize = std::nullopt;
  std::optional<int> fontStyle = std::nullopt;   // GDI+ font style bits: 1 bold, 2 italic, 4 underline, 8 strikeout
  std::optional<int> trimming = std::nullopt;    // GDI+ string trimming; absent: the string format keeps its own
  std::optional<int> formatFlags = std::nullopt;  // GDI+ string format flags
  std::optional<int> alignment = std::nullopt;   // label_alignment
  std::optional<int> effectKind = std::nullopt;  // 1: glow text
  std::optional<Argb> effectColour = std::nullopt;  // the glow's colour

  // These fields, each absent one taken from the defaults.
  TextStyleArgs withDefaults(const TextStyleArgs& defaults) const;
};

GdipFont MakeFont(const std::string& name, int size, int style);

// The face itself when a 12-unit font can be made from it, otherwise the UI default face.
std::string UsableFontName(const std::optional<std::string>& name);

// A language-neutral format with the given flags; empty when GDI+ refuses.
GdipStringFormat MakeStringFormat(int flags);

// Horizontal and vertical: 0 near, 1 centre, 2 far.
void SetAlignments(Gdiplus::GpStringFormat* format, int horizontal, int vertical);

// The alignment argument of create (label_alignment) as horizontal and vertical alignment; absent is near and
// centred; values outside the table keep what the format has.
void ApplyAlignment(Gdiplus::GpStringFormat* format, std::optional<int> alignment);

// A text control's `set alignment`: makes the control's format when it has none, sets the alignments given
// (0 near, 1 centre, 2 far), hands the format to the element and repaints it when its own format changed in place.
void SetElementAlignment(int elementId, GdipStringFormat& format, int formatFlags, std::optional<int> horizontal,
                         std::optional<int> vertical);

// The arguments of a text control's restyle; each one given replaces the stored value.
struct TextRestyleArgs {
  std::optional<std::string> text = std::nullopt;  // the text or caption; absent: it stays as it is
  std::optional<std::string> fontName = std::nullopt;
  std::optional<Argb> textColour = std::nullopt;
  std::optional<int> fontSize = std::nullopt;
  std::optional<int> fontStyle = std::nullopt;
  std::optional<int> effectKind = std::nullopt;
  std::optional<Argb> effectColour = std::nullopt;
  // A Label's own; Button and CheckBox paint without them.
  std::optional<int> renderingHint = std::nullopt;
  std::optional<Argb> textBackground = std::nullopt;
};

// The look of a text control's text, as create gave it and restyle changed it.
struct TextLook {
  std::string fontName;
  Argb textColour = 0;
  int fontSize = 0;
  int fontStyle = 0;
  int trimming = 0;
  int formatFlags = 0;
  int alignment = 0;
  int effectKind = 0;
  Argb effectColour = 0;

  // The look the fields give: absent ones 0, an absent font name or one no font can be made from the UI default.
  static TextLook Of(const TextStyleArgs& args);
  // Takes each value the restyle arguments give; a font name only when a font can be made from it.
  void restyle(const TextRestyleArgs& args) {
    if (args.fontName) fontName = UsableFontName(args.fontName);
    if (args.textColour) textColour = *args.textColour;
    if (args.fontSize) fontSize = *args.fontSize;
    if (args.fontStyle) fontStyle = *args.fontStyle;
    if (args.effectKind) effectKind = *args.effectKind;
    if (args.effectColour) effectColour = *args.effectColour;
  }
};

// A text element's look with the font, brush and string format it paints with.
struct TextStyle : TextLook {
  GdipFont font;
  GdipBrush textBrush;
  GdipStringFormat stringFormat;

  // Takes the look of the fields (defaults already applied) and makes font, brush and a format centred both ways,
  // then placed by the alignment; the trimming only when one is given.
  void create(const TextStyleArgs& args) {
    static_cast<TextLook&>(*this) = Of(args);
    makeFontAndBrush();
    makeFormat(args.trimming);
  }
  void makeFontAndBrush();
  // Takes the restyle values and makes a new font and brush. Returns the old ones, which must outlive the
  // element's hand-over to the new ones.
  [[nodiscard]] std::pair<GdipFont, GdipBrush> restyle(const TextRestyleArgs& args) {
    TextLook::restyle(args);
    std::pair<GdipFont, GdipBrush> old{std::move(font), std::move(textBrush)};
    makeFontAndBrush();
    return old;
  }
  // Everything handed to the element along with the text.
  TextOptions options() const;

 private:
  void makeFormat(std::optional<int> givenTrimming);
};

}  // namespace tvl
