#include "widgets/PrintableAsciiValidator.h"

#include "core/PrintableAscii.h"

QValidator::State PrintableAsciiValidator::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int keptPos = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (!trevasko::isPrintableAscii(input.at(i).unicode()))
            continue;
        kept.append(input.at(i));
        if (i < pos)
            ++keptPos;
    }
    if (kept.size() != input.size()) {
        input = kept;
        pos = keptPos;
    }
    return Acceptable;
}
