// The input filter of a decimal field: keeps only the leading part of the
// text that is digits with at most one decimal point, so that a second point
// or a letter typed after a number is dropped.
#pragma once

#include <QValidator>

class DezimalFilter : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;
    State validate(QString& text, int& pos) const override;
};
