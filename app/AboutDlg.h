#pragma once

#include "ui/Dialog.h"

class CAboutDlg : public quenbrook::CDialog
{
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;
};
