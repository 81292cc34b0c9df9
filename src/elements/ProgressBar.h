// A progress bar: value out of maximum (bytes received of total for a download).
#pragma once

#include <QObject>

namespace quorvane {

class ProgressBar : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    qint64 value() const { return m_value; }
    qint64 maximum() const { return m_maximum; }

    void setProgress(qint64 value, qint64 maximum);
    void reset() { setProgress(0, 0); }

  Q_SIGNALS:
    void changed();

  private:
    qint64 m_value = 0;
    qint64 m_maximum = 0;
};

}  // namespace quorvane
