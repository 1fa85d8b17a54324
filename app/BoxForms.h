#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

// The forms of the main window's overlay boxes. Each is set up on a plain
// hidden child panel of the main window and sizes that panel; the widgets
// sit at fixed pixel positions.

class Ui_saveAsDialogForm
{
public:
    QLabel *label = nullptr;
    QLineEdit *name = nullptr;
    QToolButton *cancel = nullptr;
    QToolButton *save = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class Ui_deleteDialogForm
{
public:
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QToolButton *cancel = nullptr;
    QToolButton *delete_2 = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class Ui_AboutForm
{
public:
    QFrame *warningFrame = nullptr;
    QFrame *warningSubFrame = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label = nullptr;
    QLabel *expected = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *found = nullptr;
    QPushButton *ok = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class Ui_FwoodDialog
{
public:
    QFrame *warningFrame = nullptr;
    QFrame *warningSubFrame = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label = nullptr;
    QLabel *expected = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *found = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *update = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class Ui_UpdateFirmwareForm
{
public:
    QFrame *warningFrame = nullptr;
    QFrame *warningSubFrame = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *update = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class Ui_FwProgressForm
{
public:
    QFrame *warningFrame = nullptr;
    QFrame *warningSubFrame = nullptr;
    QLabel *found = nullptr;
    QProgressBar *progressBar = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class Ui_FwUpdateCompleteForm
{
public:
    QFrame *warningFrame = nullptr;
    QFrame *warningSubFrame = nullptr;
    QLabel *updateComplete = nullptr;
    QLabel *updateComplete_2 = nullptr;
    QPushButton *ok = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
