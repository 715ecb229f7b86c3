#pragma once

// What the tests that drive a whole main window share: the window itself, its controls
// found by object name, the warrior list's cells, and a warrior added and compiled the
// way a player does it (New, type into the editor, Compile).

#include "authoring/UnitEditorMain.h"
#include "authoring/unit_TGUIWarriorManager_version_001.h"
#include "authoring/unit_TGUIWarrior_version_001.h"
#include "mainwindow/UnitMain.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLatin1String>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <QtGlobal>

#include <memory>

inline const QString ImpSource = QStringLiteral(";name Imp\n;author test\n        MOV.I $0, $1\n");
inline const QString DuckSource =
    QStringLiteral(";name Duck\n;author test\n        DAT.F #0, #0\n");

class TMainWindowFixture {
protected:
    std::unique_ptr<TFormMain> mWindow;

    template <typename T> T* Control(const char* ParaName) {
        T* control = mWindow->findChild<T*>(QLatin1String(ParaName));
        if (control == nullptr) {
            qFatal("no control %s", ParaName);
        }
        return control;
    }
    void Trigger(const char* ParaAction) { Control<QAction>(ParaAction)->trigger(); }
    void Click(const char* ParaButton) { Control<QPushButton>(ParaButton)->click(); }
    QTreeWidget* List() { return Control<QTreeWidget>("WarriorListView"); }
    QString Cell(int ParaRow, int ParaColumn) {
        QTreeWidgetItem* item = List()->topLevelItem(ParaRow);
        return item == nullptr ? QStringLiteral("<no row>") : item->text(ParaColumn);
    }
    TFormEditorMain* Editor(int ParaIndex) {
        return mWindow->WarriorManager().GetWarrior(ParaIndex)->Editor();
    }

    // New, then type the source into the new warrior's editor and compile it there.
    bool AddWarrior(const QString& ParaSource) {
        Trigger("WarriorNew");
        TFormEditorMain* editor = Editor(mWindow->WarriorManager().WarriorCount() - 1);
        editor->SynEditMain()->setText(ParaSource);
        // As if loaded from a file: the tests that need unsaved work make it themselves.
        editor->SynEditMain()->setModified(false);
        return editor->Compile();
    }
};
