#include "window/form_description.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace mwu::form {

std::string WindowCaption() {
  return std::string("Mann-Whitney U Test on Unpaired Samples : mwu-calc ") + MWU_VERSION + " (" +
         MWU_YEAR + ")";
}

std::array<Shown, 8> ShownResult(const TestResult& result, const Findings& findings) {
  std::string verdict = result.verdict;
  // The verdict's CR LF is one line break.
  for (std::size_t at = verdict.find("\r\n"); at != std::string::npos;
       at = verdict.find("\r\n", at)) {
    verdict.erase(at, 1);
  }
  // Below the verdict (whose line break may end it), the lines to report.
  for (const std::string& line : VerdictLines(findings)) {
    if (verdict.back() != '\n') verdict += '\n';
    verdict += line;
  }
  return {{{"Text3", FormatNumber(static_cast<double>(result.countA))},
           {"Text4", FormatNumber(static_cast<double>(result.countB))},
           {"Text5", FormatNumber(result.rankSumA)},
           {"Text6", FormatNumber(result.rankSumB)},
           {"Text7", FormatNumber(result.uA)},
           {"Text8", FormatNumber(result.uB)},
           {"Text9", result.uText},
           {"Text10", std::move(verdict)}}};
}

namespace {

// `p` to four significant digits, in plain decimals: 0.01189, 0.1111; the
// number of decimals taken after rounding, so that 0.099999 is 0.1000.
std::string FourDigits(double p) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof(text), p, std::chars_format::scientific, 3);
  const std::string_view scientific(text, static_cast<std::size_t>(end.ptr - text));
  int exponent = 0;
  const std::size_t e = scientific.find('e');
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                  scientific.data() + scientific.size(), exponent);
  end = std::to_chars(text, text + sizeof(text), p, std::chars_format::fixed,
                      std::max(0, 3 - exponent));
  return {text, end.ptr};
}

}  // namespace

std::string Figure(double value) {
  if (std::isnan(value)) return "-";
  std::string text = FormatNumber(value);
  if (text.front() == ' ') text.erase(0, 1);
  // A leading zero, as a paper writes it: 0.35, -0.1.
  const std::size_t point = text.front() == '-' ? 1 : 0;
  if (text[point] == '.') text.insert(point, 1, '0');
  return text;
}

std::string PFigure(double p) {
  if (p < 0.0001) return "< 0.0001";
  if (p >= 1) return "1.000";
  if (p > 0.9999) return "> 0.9999";
  return FourDigits(p);
}

namespace {

// A value text as a note quotes it: without blanks at its ends, control
// characters as their visible pictures (a tab as U+2409), at most 24
// characters.
std::string Quoted(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  constexpr std::size_t kShownCharacters = 24;
  std::string out = "\"";
  std::size_t characters = 0;
  for (const char byte : value) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c & 0xC0) != 0x80 && ++characters > kShownCharacters) {
      out += "\u2026";
      break;
    }
    if (c < 0x20) {
      out += "\xE2\x90";  // U+2400 + c, the control picture
      out += static_cast<char>(0x80 + c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string ReadValue(double number) {
  if (std::isinf(number)) return number > 0 ? "infinity" : "minus infinity";
  return Figure(number);
}

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ReadingNote(std::string_view valueText) {
  using Kind = Reading::Kind;
  const Reading reading = CheckReading(valueText);
  if (reading.kind == Kind::AsTyped) return {};
  const std::string read = "Read as " + ReadValue(reading.value) + ": ";
  switch (reading.kind) {
    case Kind::Empty:
      return read + "the line is empty";
    case Kind::NoNumber:
      return read + "no number in " + Quoted(valueText);
    case Kind::TextAfter:
      return read + Quoted(reading.unread) + " after the number was not read";
    case Kind::BlanksInside: {
      const int both = reading.blanksInside + reading.tabsInside;
      const char* what = reading.tabsInside == 0     ? (both == 1 ? "blank" : "blanks")
                         : reading.blanksInside == 0 ? (both == 1 ? "tab" : "tabs")
                                                     : "blanks and tabs";
      return read + "the " + what + " inside the number " + (both == 1 ? "was" : "were") +
             " ignored";
    }
    case Kind::TooLarge:
      return read + "too large for a number";
    default:
      return read + "too small for a number";
  }
}

std::string_view EntryValue(std::string_view entry) {
  // A ranked entry ends in " : T : rank"; before ranking, in " : T".
  std::size_t end = display::SuffixStart(entry);
  if (end == entry.size() && entry.size() >= 4 && entry.substr(entry.size() - 4, 3) == " : ") {
    end = entry.size() - 4;
  }
  return entry.substr(0, end);
}

Colour MisreadColour(Colour background) {
  const int lightness =
      (background.red * 299 + background.green * 587 + background.blue * 114) / 1000;
  return lightness >= 128 ? Colour{176, 58, 0} : Colour{255, 169, 77};
}

UnreadValues FindUnreadValues(const TestResult& result) {
  UnreadValues unread;
  unread.countA = result.unreadA;
  unread.countB = result.unreadB;
  unread.emptyA = result.blankA;
  unread.emptyB = result.blankB;
  const long long total = unread.countA + unread.countB;
  if (total == 0) return unread;
  unread.summary = Plural(total, "value", "values") + " not read as typed: ";
  for (std::size_t i = 0; i < result.firstUnread.size(); ++i) {
    const UnreadLine& line = result.firstUnread[i];
    const bool empty = CheckReading(line.text).kind == Reading::Kind::Empty;
    unread.summary += (i ? ", " : "") + std::string("sample ") + line.sample + " line " +
                      std::to_string(line.line) + " (" + (empty ? "empty" : Quoted(line.text)) +
                      ", read as " + ReadValue(line.value) + ")";
  }
  const auto listed = static_cast<long long>(result.firstUnread.size());
  if (total > listed) unread.summary += ", and " + std::to_string(total - listed) + " more";
  unread.noNumber = result.noNumberLines;
  // The first three kinds named, unquoted and as short as a note quotes
  // them; a fourth kept says there are more.
  constexpr std::size_t kNamed = 3;
  for (std::size_t i = 0; i < result.noNumberTexts.size(); ++i) {
    const std::string& text = result.noNumberTexts[i];
    if (i > 0) unread.noNumberKinds += ", ";
    if (i == kNamed) {
      unread.noNumberKinds += "\u2026";
      break;
    }
    if (text.empty()) {
      unread.noNumberKinds += "blank";
    } else {
      const std::string quoted = Quoted(text);
      unread.noNumberKinds.append(quoted, 1, quoted.size() - 2);
    }
  }
  return unread;
}

namespace {

std::string ThreeDecimals(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 3);
  std::string shown(text, end.ptr);
  return shown == "-0.000" ? "0.000" : shown;
}

// A P value after its name: " < 0.0001", " > 0.9999" or " = 0.01189".
std::string PTold(double p) {
  const std::string figure = PFigure(p);
  return (figure[0] == '<' || figure[0] == '>' ? " " : " = ") + figure;
}

}  // namespace

Findings FindingsOf(const TestResult& result) {
  Findings f;
  f.countA = result.countA;
  f.countB = result.countB;
  f.rankSumA = result.rankSumA;
  f.rankSumB = result.rankSumB;
  f.uA = result.uA;
  f.uB = result.uB;
  f.u = std::min(result.uA, result.uB);
  if (result.deviate) {
    f.deviate = Figure(*result.deviate);
    f.verdictSignificant = IsSignificant(*result.deviate);
  }
  const TestPValues& p = result.pValues;
  f.twoSided = p.twoSided;
  f.oneSided = p.oneSided;
  f.ties = p.ties;
  f.effects = EffectSizesOf(result);
  f.unread = FindUnreadValues(result);
  f.medianA = Median(result.sortedA);
  f.medianB = Median(result.sortedB);
  f.shift = result.shift;
  return f;
}

namespace {

// How a P value was found, as the report's method column says it.
std::string PMethod(bool exact, bool ties) {
  if (exact) return ties ? "exact, ties included" : "exact";
  return ties ? "normal approximation, corrected for ties and continuity"
              : "normal approximation, corrected for continuity";
}

std::string PValueLine(const Findings& f) {
  const PValue& p = *f.twoSided;
  // Appended piece by piece: GCC 12 at -O3 warns falsely (bug 105329) on a
  // literal added to a temporary string.
  std::string text = p.exact ? "Exact two-sided P" : "Two-sided P";
  text += PTold(p.value);
  if (p.exact) {
    text += f.ties ? " (ties included)" : "";
  } else {
    text.append(" from the ")
        .append(PMethod(false, f.ties))
        .append(" (samples too large to count the exact distribution)");
  }
  text += p.value <= 0.05 ? ": significant at P <= 0.05" : ": not significant at P <= 0.05";
  return text;
}

std::string OneSidedLine(const OneSidedP& p) {
  return "One-sided P, A smaller" + PTold(p.smaller) + "; A larger" + PTold(p.larger) +
         (p.exact ? "" : " (normal approximation)");
}

// Said when the P value and the verdict, which rests on the normal deviate
// of samples of 20 or more, disagree on significance; empty when they agree.
std::string Disagreement(const Findings& f) {
  if (!f.twoSided || f.deviate.empty()) return {};
  const bool significant = f.twoSided->value <= 0.05;
  if (significant == f.verdictSignificant) return {};
  const bool exact = f.twoSided->exact;
  std::string why;
  if (exact) {
    why = f.ties ? "the standard normal deviate is not corrected for ties"
                 : "the standard normal deviate only approximates the exact distribution";
  } else {
    why = std::string("the standard normal deviate is rounded and not corrected for ") +
          (f.ties ? "ties or continuity" : "continuity");
  }
  const std::string name = exact ? "exact P" : "corrected P";
  std::string text = "The ";
  text.append(name).append(" is ").append(significant ? "" : "not ");
  text.append("significant where the verdict, from the deviate, is")
      .append(significant ? " not" : "")
      .append(": ")
      .append(why)
      .append(", so the ")
      .append(name)
      .append(" is the one to report.");
  return text;
}

}  // namespace

std::string VerdictNote(const Findings& f) {
  std::vector<std::string> lines;
  if (f.unread.emptyA && f.unread.emptyB) {
    lines.emplace_back("Samples A and B are empty");
  } else if (f.unread.emptyA || f.unread.emptyB) {
    lines.emplace_back(f.unread.emptyA ? "Sample A is empty" : "Sample B is empty");
  } else if (f.twoSided) {
    lines.push_back(PValueLine(f));
    if (f.oneSided) lines.push_back(OneSidedLine(*f.oneSided));
    if (std::string why = Disagreement(f); !why.empty()) lines.push_back(std::move(why));
  }
  if (!f.unread.summary.empty()) lines.push_back(f.unread.summary);
  std::string note;
  for (const std::string& line : lines) note += (note.empty() ? "" : "\n") + line;
  return note;
}

std::vector<std::string> VerdictLines(const Findings& f) {
  std::vector<std::string> lines;
  // A sample of blank lines holds values, zeros: the line below says so.
  if (f.countA == 0 && f.countB == 0) {
    lines.emplace_back("Samples A and B are empty");
  } else if (f.countA == 0 || f.countB == 0) {
    lines.emplace_back(f.countA == 0 ? "Sample A is empty" : "Sample B is empty");
  } else if (f.twoSided) {
    const PValue& p = *f.twoSided;
    std::string line = p.exact ? "Exact P" : "P";
    line.append(PTold(p.value)).append(", two-sided");
    if (p.exact) {
      line += f.ties ? ", ties included" : "";
    } else {
      line.append(", ").append(PMethod(false, f.ties));
    }
    lines.push_back(std::move(line));
  }
  const long long none = f.unread.noNumber;
  if (none > 0) {
    std::string line = WithThousands(none);
    line.append(none == 1 ? " line is not a number (" : " lines are not numbers (")
        .append(f.unread.noNumberKinds)
        .append(none == 1 ? ") and was ranked as 0" : ") and were ranked as 0");
    lines.push_back(std::move(line));
  }
  if (const long long others = f.unread.countA + f.unread.countB - none; others > 0) {
    std::string line = WithThousands(others);
    line.append(none > 0 ? " other" : "")
        .append(others == 1 ? " value was" : " values were")
        .append(" not read as typed");
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string IntervalLevel(const ShiftEstimate& shift) {
  if (shift.level >= 0.95) return "95%";
  if (shift.level < 0.5) return {};
  // The whole percent it reaches at least; a hair above, so that 0.9 held
  // as 0.8999... is still 90.
  return std::to_string(static_cast<int>(std::floor(shift.level * 100 + 1e-9))) + "%";
}

std::string IntervalText(const ShiftEstimate& shift) {
  const std::string level = IntervalLevel(shift);
  if (level.empty()) return "no confidence interval (too few values)";
  return level + " CI " + Figure(shift.lower) + " to " + Figure(shift.upper);
}

std::string Direction(const EffectSizes& effects) {
  const double p = effects.probabilityAGreater;
  if (p < 0.5) return "A tends to be smaller than B";
  if (p > 0.5) return "A tends to be larger than B";
  return "Neither sample tends to be larger";
}

std::string UNote(const Findings& f) {
  if (!f.effects) return {};
  std::string note = Direction(*f.effects) +
                     ": P(A > B) = " + ThreeDecimals(f.effects->probabilityAGreater) +
                     "; rank-biserial r = " + ThreeDecimals(f.effects->rankBiserial);
  if (f.shift) {
    note += "; shift A - B (Hodges-Lehmann) = " + Figure(f.shift->shift) + ", " +
            IntervalText(*f.shift);
    if (!IntervalLevel(*f.shift).empty()) {
      note += f.shift->exact ? " (exact)" : " (normal approximation)";
    }
  }
  return note;
}

ReportRows Report(const Findings& f) {
  const std::string none = "-";
  auto figure = [&](const std::optional<double>& value) { return value ? Figure(*value) : none; };
  ReportRows rows;
  rows.push_back({"Mann-Whitney U test", "Sample A", "Sample B"});
  rows.push_back(
      {"Count", Figure(static_cast<double>(f.countA)), Figure(static_cast<double>(f.countB))});
  rows.push_back({"Median", figure(f.medianA), figure(f.medianB)});
  rows.push_back({"Rank sum", Figure(f.rankSumA), Figure(f.rankSumB)});
  rows.push_back({"U", Figure(f.uA), Figure(f.uB)});
  rows.push_back({"Test statistic U", Figure(f.u)});
  rows.push_back({"Standard normal deviate", f.deviate.empty() ? none : f.deviate});
  auto method = [&](bool exact) { return PMethod(exact, f.ties); };
  const auto& two = f.twoSided;
  const auto& one = f.oneSided;
  rows.push_back(
      {"Two-sided P", two ? PFigure(two->value) : none, two ? method(two->exact) : none});
  rows.push_back({"One-sided P, A smaller", one ? PFigure(one->smaller) : none,
                  one ? method(one->exact) : none});
  rows.push_back({"One-sided P, A larger", one ? PFigure(one->larger) : none,
                  one ? method(one->exact) : none});
  const auto& shift = f.shift;
  rows.push_back({"Hodges-Lehmann shift A - B", shift ? Figure(shift->shift) : none});
  const std::string level = shift ? IntervalLevel(*shift) : "95%";
  if (level.empty()) {
    rows.push_back({"Confidence interval", none, none, "too few values"});
  } else {
    rows.push_back({level + " confidence interval", shift ? Figure(shift->lower) : none,
                    shift ? Figure(shift->upper) : none,
                    shift ? (shift->exact ? "exact" : "normal approximation") : none});
  }
  const auto& effects = f.effects;
  rows.push_back(
      {"Rank-biserial correlation", effects ? ThreeDecimals(effects->rankBiserial) : none});
  rows.push_back(
      {"Probability A > B", effects ? ThreeDecimals(effects->probabilityAGreater) : none});
  rows.push_back({"Direction", effects ? Direction(*effects) : none});
  rows.push_back({"Values not read as typed", std::to_string(f.unread.countA),
                  std::to_string(f.unread.countB)});
  return rows;
}

std::string ReportText(const ReportRows& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    text += '\n';
  }
  return text;
}

void AppendEscaped(std::string& markup, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        markup += "&amp;";
        break;
      case '<':
        markup += "&lt;";
        break;
      case '>':
        markup += "&gt;";
        break;
      case '"':
        markup += "&quot;";
        break;
      default:
        markup += c;
    }
  }
}

std::string ReportHtml(const ReportRows& rows) {
  std::string html = "<table>\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string_view tag = r == 0 ? "th" : "td";
    html += "<tr>";
    for (const std::string& cell : rows[r]) {
      html.append("<").append(tag).append(">");
      AppendEscaped(html, cell);
      html.append("</").append(tag).append(">");
    }
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

namespace {

// The rows of `ranges` clipped to the list and to the rows before them, in
// list order: each row once.
std::vector<RowRange> DistinctRows(std::size_t count, std::vector<RowRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<RowRange> rows;
  std::size_t next = 0;
  for (auto [first, last] : ranges) {
    first = std::max(first, next);
    if (count == 0 || first > std::min(last, count - 1)) continue;
    last = std::min(last, count - 1);
    rows.emplace_back(first, last);
    next = last + 1;
  }
  return rows;
}

}  // namespace

std::string JoinedRows(const EntryList& entries, std::vector<RowRange> ranges,
                       std::string_view lineBreak) {
  const std::vector<RowRange> rows = DistinctRows(entries.size(), std::move(ranges));
  std::size_t bytes = 0;
  for (const auto& [first, last] : rows) {
    for (std::size_t row = first; row <= last; ++row)
      bytes += entries[row].size() + lineBreak.size();
  }
  std::string text;
  text.reserve(bytes);
  for (const auto& [first, last] : rows) {
    for (std::size_t row = first; row <= last; ++row) {
      if (!text.empty()) text.append(lineBreak);
      text.append(entries[row]);
    }
  }
  return text;
}

std::string RowsTable(const EntryList& entries, std::vector<RowRange> ranges) {
  const std::vector<RowRange> rows = DistinctRows(entries.size(), std::move(ranges));
  std::size_t count = 0;
  for (const auto& [first, last] : rows) count += last - first + 1;
  if (count > kMostTableRows) return {};
  std::string html = "<table>\n<tr><th>Value</th><th>Sample</th><th>Rank</th></tr>\n";
  for (const auto& [first, last] : rows) {
    for (std::size_t row = first; row <= last; ++row) {
      const std::string_view entry = entries[row];
      const std::string_view value = EntryValue(entry);
      // After the value: " : T : rank", the rank with its sign blank.
      std::string_view tag;
      std::string_view rank;
      if (value.size() + 7 <= entry.size()) {
        tag = entry.substr(value.size() + 3, 1);
        rank = entry.substr(value.size() + 7);
        while (!rank.empty() && rank.front() == ' ') rank.remove_prefix(1);
      }
      html += "<tr><td>";
      AppendEscaped(html, value);
      html += "</td><td>";
      AppendEscaped(html, tag);
      html += "</td><td>";
      AppendEscaped(html, rank);
      html += "</td></tr>\n";
    }
  }
  return html + "</table>\n";
}

std::string WithThousands(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return (n < 0 ? "-" : "") + digits;
}

std::string OutOfMemoryText(FailedStep step, char sample, long long count) {
  const std::string box = std::string("sample ") + sample;
  std::string text;
  switch (step) {
    case FailedStep::Paste:
      // A paste whose size is not known (count < 0) is named without it.
      text =
          "Not enough memory to paste " +
          (count < 0 ? std::string() : WithThousands(count) + (count == 1 ? " line " : " lines ")) +
          "into " + box + ". The box holds what it held before.";
      break;
    case FailedStep::Edit:
      text = "Not enough memory for this edit of " + box + ". The box holds what it held before.";
      break;
    case FailedStep::Compute:
      text = "Not enough memory to compute with " + WithThousands(count) +
             (count == 1 ? " value" : " values") + ". The sample boxes hold what they held before.";
      break;
  }
  if constexpr (sizeof(void*) == 4) text += " The 64-bit program can take more.";
  return text;
}

bool FailureClearsResults(FailedStep step) { return step == FailedStep::Compute; }

std::string VerdictAfterFailure(std::string_view message, std::string_view verdict) {
  std::string text(message);
  if (!verdict.empty()) text.append("\n\n").append(verdict);
  return text;
}

}  // namespace mwu::form
