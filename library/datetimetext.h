// Date and time texts of the message library, in the user's locale.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <string>

// Formats calendar dates the way the list and the tree show them: the user's
// short date format and, for a date and time, " " and the user's time format
// without seconds. The formats are taken from the default locale
// (QLocale(), which is the system locale unless a test sets another) when the
// formatter is made, so a scan makes one formatter and reuses it.
class DateTimeFormatter {
 public:
  DateTimeFormatter();

  // "short date" + " " + "time without seconds"; empty when the date or the
  // time is invalid.
  std::string FormatDateTime(const QDate& date, int hour, int minute, int second) const;
  QString FormatDate(const QDate& date) const;

  const QString& dateFormat() const { return dateFormat_; }
  const QString& timeFormat() const { return timeFormat_; }

 private:
  QLocale locale_;
  QString dateFormat_;
  QString timeFormat_;
};

// Removes the seconds (and any fraction) from a QLocale time format together
// with the separator in front of them: "HH:mm:ss" -> "HH:mm", "h:mm:ss AP" -> "h:mm AP".
QString TimeFormatWithoutSeconds(const QString& format);

// The date a schedule date folder named "YYYYMMDD" stands for: an impossible
// date is moved on day by day (day 32 becomes day 1 of the next month, month
// 13 January of the next year) until it is a real date. Invalid QDate when the
// name is not exactly eight digits.
QDate DateOfDateFolderName(const QString& name);
