#pragma once

// One rule for every number the windows take in a text field. A value inside the
// field's range counts as soon as it is typed. Anything else (outside the range, or
// no number) leaves the value in use alone: the field turns red and names its range
// while it holds such text, and once the user leaves it or presses Enter it shows the
// value in use again and says why the text was refused.

#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;

struct TNumberRange {
    double mLowest = 0;
    double mHighest = 0;
    // Whole numbers only.
    bool mWhole = true;
};

class TNumberFieldRule : public QObject {
    Q_OBJECT

public:
    // Watches ParaEdit (and lives as long as it). ParaWhat names the field in refusals.
    TNumberFieldRule(QLineEdit* ParaEdit, const QString& ParaWhat, TNumberRange ParaRange);

    // The rule watching ParaEdit, or null.
    static TNumberFieldRule* Of(const QLineEdit* ParaEdit);

    // ParaText as a number of this field, when the rule accepts it: a number (with the
    // locale's decimal separator or a point), whole where it must be, inside the range.
    std::optional<double> Accept(const QString& ParaText) const;
    // Why ParaText is refused, naming the field and its range; empty when accepted.
    QString Refusal(const QString& ParaText) const;
    // The range as the refusals say it: "1 to 80000".
    QString RangeText() const;
    const TNumberRange& Range() const { return mRange; }
    // The value in use: the last text the rule accepted.
    std::optional<double> Value() const { return Accept(mAcceptedText); }
    // The refusal said last, for the window's status line and for tests.
    const QString& LastRefusal() const { return mLastRefusal; }

    // Says why the field's text is refused and shows the value in use again, as
    // leaving the field does; false then. True when the text is accepted.
    bool Settle();

signals:
    void Refused(const QString& ParaRefusal);

private:
    void TextChanged(const QString& ParaText);
    void EditingFinished();

    QLineEdit* mEdit;
    QString mWhat;
    TNumberRange mRange;
    QString mToolTip;
    // The last text the rule accepted: the value in use.
    QString mAcceptedText;
    QString mLastRefusal;
};
