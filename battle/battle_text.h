#pragma once

// The pieces of quorvane-battle's printed forms: numbers with a fixed number of
// decimals, JSON strings and CSV fields that stay valid whatever a warrior's header
// holds.

#include <string>

// ParaValue with ParaDecimals decimals ("%.*f").
std::string FormatNumber(double ParaValue, int ParaDecimals);

// ParaText as a JSON string, quotes included. Bytes that are not UTF-8 are taken
// as Latin-1, so the document stays valid whatever a warrior's header holds.
std::string JsonQuoted(const std::string& ParaText);

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& ParaText);
