#pragma once

#include <QValidator>

// Lets only printable ASCII (space to '~') into a line edit: the device's
// display shows nothing else, by the display's own rule
// (trevasko::printableAsciiOnly, which the engine's recall applies too).
// Other characters are dropped as they are typed, pasted or set rather
// than refusing the whole edit, so a field that was given such text some
// other way can still be edited.
class PrintableAsciiValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
