#pragma once

#include <QValidator>

// Lets only printable ASCII (space to '~') into a line edit: the device's
// display shows nothing else. Other characters are dropped as they are
// typed or pasted rather than refusing the whole edit, so a field that was
// given such text some other way can still be edited.
class PrintableAsciiValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    static bool isPrintableAscii(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; }

    State validate(QString &input, int &pos) const override;
};
