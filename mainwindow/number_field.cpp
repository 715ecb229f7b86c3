/*
 * Attaches a checking rule to a line edit. The rule is the edit's child and is stored in a dynamic
 * property, so Of can find it from the edit alone. Every text change goes through Accept: accepted
 * text becomes the value in use, and other text turns the field red with the refusal as its
 * tooltip. On editingFinished, or when a caller calls Settle, refused text is replaced by the last
 * accepted text and Refused is emitted.
 */
#include "mainwindow/number_field.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QToolTip>

#include <cmath>

namespace {

const char* const RuleProperty = "quorvaneNumberField";

// Up to 15 significant digits in the C locale, so 80000 reads "80000" and 0.5 reads "0.5" whatever
// the user's locale.
QString NumberText(double ParaValue) {
    return QLocale::c().toString(ParaValue, 'g', 15);
}

} // namespace

TNumberFieldRule::TNumberFieldRule(QLineEdit* ParaEdit, const QString& ParaWhat,
                                   TNumberRange ParaRange)
    : QObject(ParaEdit), mEdit(ParaEdit), mWhat(ParaWhat), mRange(ParaRange),
      mToolTip(ParaEdit->toolTip()) {
    mEdit->setProperty(RuleProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // If the starting text is refused, mAcceptedText stays empty and Value gives nothing until an
    // accepted text is typed.
    if (Accept(mEdit->text())) {
        mAcceptedText = mEdit->text();
    }
    connect(mEdit, &QLineEdit::textChanged, this, &TNumberFieldRule::TextChanged);
    connect(mEdit, &QLineEdit::editingFinished, this, &TNumberFieldRule::EditingFinished);
    // A field with no tooltip of its own gets "name: range", for example "cycles per second: 1 to
    // 80000". That text is restored whenever the field holds accepted text again.
    if (mToolTip.isEmpty()) {
        mEdit->setToolTip(QStringLiteral("%1: %2").arg(mWhat, RangeText()));
        mToolTip = mEdit->toolTip();
    }
}

TNumberFieldRule* TNumberFieldRule::Of(const QLineEdit* ParaEdit) {
    return qobject_cast<TNumberFieldRule*>(ParaEdit->property(RuleProperty).value<QObject*>());
}

std::optional<double> TNumberFieldRule::Accept(const QString& ParaText) const {
    const QString text = ParaText.trimmed();
    // Plain digits with at most one decimal separator: no exponents, no group
    // separators, nothing a reader could take for another number.
    static const QRegularExpression plain(
        QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    if (!plain.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Text that the user's locale cannot read is tried again with the C locale, so a point always
    // works as the decimal separator.
    double value = QLocale().toDouble(text, &ok);
    if (!ok) {
        value = QLocale::c().toDouble(text, &ok);
    }
    // With the range 1 to 80000 and whole numbers only, "2.5" and "0" are refused and "80000" is
    // accepted.
    if (!ok || !std::isfinite(value) || (mRange.mWhole && value != std::floor(value)) ||
        value < mRange.mLowest || value > mRange.mHighest) {
        return std::nullopt;
    }
    return value;
}

QString TNumberFieldRule::RangeText() const {
    return QStringLiteral("%1 to %2").arg(NumberText(mRange.mLowest), NumberText(mRange.mHighest));
}

QString TNumberFieldRule::Refusal(const QString& ParaText) const {
    if (Accept(ParaText)) {
        return QString();
    }
    const QString kind =
        mRange.mWhole ? QStringLiteral("a whole number from") : QStringLiteral("a number from");
    // The field's name starts the sentence.
    QString what = mWhat;
    // Only the first character is raised to upper case; an empty name stays empty.
    if (!what.isEmpty()) {
        what[0] = what[0].toUpper();
    }
    return QStringLiteral("%1: \"%2\" is refused; it takes %3 %4.")
        .arg(what, ParaText.trimmed(), kind, RangeText());
}

void TNumberFieldRule::TextChanged(const QString& ParaText) {
    if (Accept(ParaText)) {
        mAcceptedText = ParaText;
        mEdit->setStyleSheet(QString());
        mEdit->setToolTip(mToolTip);
    } else {
        mEdit->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; }"));
        mEdit->setToolTip(Refusal(ParaText));
    }
}

void TNumberFieldRule::EditingFinished() {
    Settle();
}

bool TNumberFieldRule::Settle() {
    const QString text = mEdit->text();
    if (Accept(text)) {
        return true;
    }
    mLastRefusal = Refusal(text);
    // The field shows what is in use again.
    mEdit->setText(mAcceptedText);
    // The tooltip pops up only for a visible field, but Refused is emitted and LastRefusal is set
    // either way.
    if (mEdit->isVisible()) {
        QToolTip::showText(mEdit->mapToGlobal(QPoint(0, mEdit->height())), mLastRefusal, mEdit);
    }
    emit Refused(mLastRefusal);
    return false;
}
