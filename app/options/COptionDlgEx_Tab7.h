#pragma once

#include "app/options/OptionPage.h"

// The advanced page: system folders, what F4 does, the standard charset of
// new papers, how text papers and captures choose their charset, and the
// two charset questions.
class COptionDlgEx_Tab7 : public OptionPage
{
    Q_OBJECT

public:
    enum {
        IDC_JOKYU = 1327, IDC_SYSTEM = 1326, IDC_F4_RESIZE = 1347, IDC_F4_FIXED = 1346, IDC_CHARSET = 1448,
        IDC_TEXTOPEN = 1200, IDC_SAVEDHTMLMHT = 1455, IDC_SAVEDTEXT = 1456, IDC_RELOAD_NOMESSAGE = 1454,
        IDC_BASECHARSET_NOMESSAGE = 1451,
    };

    explicit COptionDlgEx_Tab7(QWidget *parent = nullptr);

    QList<OptionKeys::Write> Writes() const override;
    void ResetToBeginner() override;

    // The standard-charset list: its entry for a stored Setting/DefaultCharset
    // (-1 for none), and the code an entry writes (UTF-8 for none).
    static int EntryOfCharset(int code);
    static int CharsetOfEntry(int entry);

private:
    void OnJokyuChanged();
};
