#pragma once
// Dialog units and pixels: a dialog's sizes and positions are given in dialog units, which
// become pixels through the dialog font's average character width and height (its base
// units): x * cx / 4, y * cy / 8.
namespace kestrel {

struct DialogRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct BaseUnits {
    int cx = 0; // average character width in pixels
    int cy = 0; // character height in pixels
};

// Contract: base units are positive. Integer division: pixels are truncated, so a control
// never reaches past the box its dialog units give it.
constexpr DialogRect dialogUnitsToPixels(const DialogRect& units, BaseUnits base) {
    return {units.x * base.cx / 4, units.y * base.cy / 8, units.width * base.cx / 4,
            units.height * base.cy / 8};
}

// The average character width from the advance of the 52 letters A-Z a-z, rounded half up:
// (sample / 26 + 1) / 2.
constexpr int averageCharWidth(int advanceOfAllLetters) {
    return (advanceOfAllLetters / 26 + 1) / 2;
}

} // namespace kestrel
