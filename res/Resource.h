/*
 * Gives the window's dialogs, texts, icon, menu command and controls their numbers as compile-time
 * constants, so that code describing a dialog and code handling it can name the same item.
 */
#pragma once

#include "ui/DialogTemplate.h"

// Resource and control ids of the window.

// Dialogs
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_MERGE_DIALOG = 102;
constexpr int IDD_AUTOMERGE_DIALOG = 130;
constexpr int IDD_PROGRESS_DIALOG = 131;

// Strings
constexpr int IDS_ABOUTBOX = 101;

// Icons
constexpr int IDR_MAINFRAME = 128;

// Menu commands
constexpr int IDM_ABOUTBOX = 0x0010;

// Controls
constexpr int IDC_STATIC = quenbrook::kIdStatic;
// Taken from the dialog template's constants, so both stay equal. The Windows headers define IDOK
// and IDCANCEL as macros, so they must not be included ahead of these declarations.
constexpr int IDOK = quenbrook::kIdOk;
constexpr int IDCANCEL = quenbrook::kIdCancel;
constexpr int IDC_MERGE = 1000;
constexpr int IDC_MASTER_FILE = 1001;
constexpr int IDC_MERGE_FILE = 1002;
constexpr int IDC_BROWSE_MASTER = 1003;
constexpr int IDC_BROWSE_MERGE = 1004;
constexpr int IDC_CREATE_NEW = 1005;
constexpr int IDC_MASTER_LISTS = 1007;
constexpr int IDC_MERGE_LISTS = 1008;
constexpr int IDC_MASTER_COUNT = 1009;
constexpr int IDC_UPDATE = 1010;
constexpr int IDC_MERGE_COUNT = 1011;
constexpr int IDC_MERGE_ALL = 1013;
constexpr int IDC_PLUGIN_LIST = 1014;
constexpr int IDC_PLUGIN_COUNT = 1015;
constexpr int IDC_PROGRESS = 1016;
constexpr int IDC_PROGRESS_TEXT = 1017;
constexpr int IDC_LOAD_ORDER_FILE = 1018;
constexpr int IDC_OTHER_LOAD_ORDER = 1019;
