#pragma once

#include "core/SystemNames.h"

#include <QList>
#include <QString>

// The style sheets whose text depends on a number or a state: each modline
// row's numbered enable switch, each key box's numbered open-window button
// and the outline of the key box selected for copy and paste. The owners
// (key, key modline row, nav modline row) read the member they need from
// the one shared copy, read once: the window holds seventy owners.
//
// A sheet that cannot be read stays empty, so the lists always hold one
// entry per number, at that number's index.
class StyleSheets
{
public:
    StyleSheets();

    // Read on first use; the sheets are compiled in and never change.
    static const StyleSheets &shared();

    // Index: modline index 0..5 (modline number - 1).
    QList<QString> modlineEnableSheets;
    // Index: key index 0..9; index 9 is the key labelled 0.
    QList<QString> openWindowSheets;
    QString boxSelectedSheet;
    QString boxNotSelectedSheet;

    // The whole text of a resource, or the empty text when it cannot be read.
    static QString readSheet(const QString &resource);
};
