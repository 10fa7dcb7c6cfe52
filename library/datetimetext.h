// Date and time texts of the message library, in the user's locale.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <string>

// Formats calendar dates the way the list and the tree show them: the user's
// short date format and, for a date and time, " " and the user's time format
// without seconds. A short date format that writes a month or day name
// ("d MMM yyyy" of the C locale) would put English words into the Japanese
// interface, so such a locale gets the interface's own numeric form instead,
// "yyyy/MM/dd HH:mm". The formats are taken from the default locale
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

// True when a QLocale date format writes only numbers and separators: no
// month name (MMM, MMMM) and no day name (ddd, dddd) outside quoted text.
bool IsNumericDateFormat(const QString& format);

// A date and time as one sortable number, yyyyMMddhhmmss; 0 when invalid.
int64_t DateTimeKey(const QDate& date, int hour, int minute, int second);

// Removes the seconds (and any fraction) from a QLocale time format together
// with the separator in front of them: "HH:mm:ss" -> "HH:mm", "h:mm:ss AP" -> "h:mm AP".
QString TimeFormatWithoutSeconds(const QString& format);

// The date a schedule date folder named "YYYYMMDD" stands for: an impossible
// date is moved on day by day (day 32 becomes day 1 of the next month, month
// 13 January of the next year) until it is a real date. Invalid QDate when the
// name is not exactly eight digits.
QDate DateOfDateFolderName(const QString& name);
