#include "authoring/unit_TGUIWarrior_version_001.h"

#include "authoring/UnitEditorMain.h"
#include "simulation/unit_TProgramRandomGenerator_version_001.h"

TGUIWarrior::TGUIWarrior() : mEditor(std::make_unique<TFormEditorMain>()) {
    // Drawn blue first, then green, then red; each 128..255, so the colour is light.
    auto component = [] { return 128u + TProgramRandomGenerator::Below(128u); };
    const std::uint32_t blue = component();
    const std::uint32_t green = component();
    const std::uint32_t red = component();
    mColor = blue * 65536u + green * 256u + red;
}

TGUIWarrior::~TGUIWarrior() = default;
