/*
 * Builds the about box from its dialog template and leaves the rest to TemplateDialog.
 */
#include "app/AboutDlg.h"

#include "res/Dialogs.h"
#include "res/Resource.h"

using namespace quenbrook;

CAboutDlg::CAboutDlg(TemplateDialog* parent) : TemplateDialog(LoadDialogTemplate(IDD_ABOUTBOX), parent) {}

CAboutDlg::~CAboutDlg() = default;
