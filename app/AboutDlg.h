/*
 * Declares the about box, a template dialog without commands of its own.
 */
#pragma once

#include "ui/TemplateDialog.h"

class CAboutDlg : public quenbrook::TemplateDialog
{
public:
    explicit CAboutDlg(quenbrook::TemplateDialog* parent = nullptr);
    ~CAboutDlg() override;
};
