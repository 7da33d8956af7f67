#pragma once

#include "core/generators/metatags.h"

#include <QDialog>

class ActivityLog;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TReadyMetaTagsForm;

/// "MetaTag Generator": the answers about a page, kept in "metatags.met" of the program
/// folder and restored each time the window opens; "Metatags erzeugen" writes the file,
/// checks the mandatory fields and shows the generated lines in the result window.
class TMetaTagForm final : public QDialog
{
    Q_OBJECT

public:
    /// The option lists are read from the program folder once, here.
    TMetaTagForm(const QString &programFolder, ActivityLog *log, TReadyMetaTagsForm *result, QWidget *parent = nullptr);

    QLineEdit *titleEdit() const { return m_title; }
    QLineEdit *authorEdit() const { return m_author; }
    QLineEdit *copyrightEdit() const { return m_copyright; }
    QLineEdit *publisherEdit() const { return m_publisher; }
    QLineEdit *descriptionEdit() const { return m_description; }
    QLineEdit *keywordsEdit() const { return m_keywords; }
    QComboBox *choiceBox(MetaTagChoice choice) const { return m_choices[static_cast<int>(choice)]; }
    QCheckBox *dateBox() const { return m_dateBox; }
    QDateEdit *dateEdit() const { return m_date; }
    QCheckBox *expiresBox() const { return m_expiresBox; }
    QDateEdit *expiresEdit() const { return m_expires; }
    QCheckBox *headBox() const { return m_head; }
    QCheckBox *dublinBox() const { return m_dublin; }
    QCheckBox *xhtmlBox() const { return m_xhtml; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *closeButton() const { return m_close; }

    /// The answers as the controls hold them.
    MetaTagSettings answers() const;
    /// Everything the generated lines depend on.
    MetaTagRequest request() const;
    /// Puts saved answers into the controls (indexes clamped to the lists).
    void applyAnswers(const MetaTagSettings &answers);
    QString settingsPath() const;

public Q_SLOTS:
    /// "Metatags erzeugen"
    void generate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_programFolder;
    ActivityLog *m_log;
    TReadyMetaTagsForm *m_result;
    QList<MetaTagOption> m_lists[MetaTagChoiceCount];

    QLineEdit *m_title = nullptr;
    QLineEdit *m_author = nullptr;
    QLineEdit *m_copyright = nullptr;
    QLineEdit *m_publisher = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_keywords = nullptr;
    QComboBox *m_choices[MetaTagChoiceCount] = {};
    QCheckBox *m_dateBox = nullptr;
    QDateEdit *m_date = nullptr;
    QCheckBox *m_expiresBox = nullptr;
    QDateEdit *m_expires = nullptr;
    QCheckBox *m_head = nullptr;
    QCheckBox *m_dublin = nullptr;
    QCheckBox *m_xhtml = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_close = nullptr;
};
