#pragma once

// The columns of the options dialog's Inputs list.
namespace korvane::options_dialog {

enum InputColumn {
  kColumnId = 0,
  kColumnName,
  kColumnType,
  kColumnSaved,
  kColumnCurrent,
  kColumnForm,
};

}  // namespace korvane::options_dialog
