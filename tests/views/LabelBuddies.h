// Screen readers name a field by the label that points at it, so every label of a window must
// point at one, whose accessible name is the label's text without its colon.
#pragma once

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvane::testing {

inline void expectLabelsNameTheirFields(const QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        ASSERT_NE(label->buddy(), nullptr) << label->text().toStdString();
        QString name = label->text();
        name.chop(1);  // the colon
        EXPECT_EQ(label->buddy()->accessibleName(), name);
    }
}

}  // namespace quorvane::testing
