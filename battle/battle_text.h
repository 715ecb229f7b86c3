#pragma once

// The pieces of quorvane-battle's printed forms: numbers with a fixed number of
// decimals, names in text lines, JSON strings and CSV fields that stay valid
// whatever a warrior's header holds.

#include <string>

// ParaValue with ParaDecimals decimals ("%.*f").
std::string FormatNumber(double ParaValue, int ParaDecimals);

// ParaText as a JSON string, quotes included. Bytes that are not UTF-8 are taken
// as Latin-1, so the document stays valid whatever a warrior's header holds.
std::string JsonQuoted(const std::string& ParaText);

// A CSV field in UTF-8 (bytes of no UTF-8 sequence taken as Latin-1), its control
// characters escaped as PrintableText does, quoted when it holds a separator or a
// quote or begins with = + - or @ (a spreadsheet's formula).
std::string CsvField(const std::string& ParaText);

// ParaText for a line of the text output: its control characters but the tab (line
// breaks included, and the Unicode line separators) written as \n, \r, \xNN or
// \uNNNN, so that a warrior's name or author can never break a line or forge one.
std::string PrintableText(const std::string& ParaText);
