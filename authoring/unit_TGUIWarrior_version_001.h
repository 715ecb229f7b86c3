#pragma once

// One warrior of the main window's list: its name, its display colour and its editor
// window, which it owns (and with it the assembler driver and the compiled warrior).

#include <cstdint>
#include <memory>
#include <string>

class TFormEditorMain;

class TGUIWarrior {
public:
    // Creates the editor window hidden and draws a light colour at random.
    TGUIWarrior();
    virtual ~TGUIWarrior();

    TGUIWarrior(const TGUIWarrior&) = delete;
    TGUIWarrior& operator=(const TGUIWarrior&) = delete;

    const std::string& Name() const { return mName; }
    void SetName(const std::string& ParaName) { mName = ParaName; }
    const std::string& Text() const { return mText; }
    void SetText(const std::string& ParaText) { mText = ParaText; }
    TFormEditorMain* Editor() const { return mEditor.get(); }
    // $00BBGGRR, every component 128..255.
    std::uint32_t Color() const { return mColor; }
    void SetColor(std::uint32_t ParaColor) { mColor = ParaColor; }

private:
    std::string mName = "unknown";
    std::string mAuthor;
    std::string mText;
    std::unique_ptr<TFormEditorMain> mEditor;
    std::uint32_t mColor = 0;
};
