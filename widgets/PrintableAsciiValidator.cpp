/*
 * Drops characters outside printable ASCII and puts the cursor after the same kept characters,
 * counting those before pos.
 */
#include "widgets/PrintableAsciiValidator.h"

#include "core/PrintableAscii.h"

QValidator::State PrintableAsciiValidator::validate(QString &input, int &pos) const
{
    QString kept = trevasko::printableAsciiOnly(input);
    if (kept.size() != input.size()) {
        pos = int(trevasko::printableAsciiOnly(QStringView(input).left(pos)).size());
        input = std::move(kept);
    }
    return Acceptable;
}
