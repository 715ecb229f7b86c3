#pragma once

// Small helpers for the window tests: answering modal message boxes from the test,
// and finding the shipped warriors and the assembler.

#include "authoring/unit_TRedcodeExternalCompiler_version_001.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

#include <memory>

// What a message box said, filled in once it has been answered.
struct TMessageBoxAnswer {
    bool mAnswered = false;
    QString mText;
};

// Answers the next modal message box that opens with ParaButton. The box is run by
// the code under test; a timer in the same event loop finds it and presses the button.
inline std::shared_ptr<TMessageBoxAnswer>
AnswerNextMessageBox(QMessageBox::StandardButton ParaButton) {
    auto answer = std::make_shared<TMessageBoxAnswer>();
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, ParaButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        answer->mAnswered = true;
        answer->mText = box->text();
        QAbstractButton* button = box->button(ParaButton);
        if (button != nullptr) {
            button->click();
        } else {
            box->reject();
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return answer;
}

inline QString ShippedWarrior(const QString& ParaFileName) {
    return QStringLiteral(QUORVANE_SOURCE_DIR "/warriors/") + ParaFileName;
}

inline QString ReadTextFile(const QString& ParaFileName) {
    QFile file(ParaFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// The assembler the editor would run: beside the test program, as beside Quorvane.
inline bool AssemblerAvailable() {
    return !TRedcodeCompiler::DefaultAssemblerPath().empty();
}
