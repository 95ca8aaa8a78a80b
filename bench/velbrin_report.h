// velbrin-cli's JSON report (--report) as the scores read it, and the clip frames that a 24 fps
// save with the report's phases and drop marks writes, asked of the plug-in's own save
// decision: what the report's claims are checked against.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/edit_save.h"
#include "analysis/phase_search.h"
#include "bench/clip_fields.h"

namespace clipset {

// Just enough JSON for the report: objects, arrays, strings without escapes, numbers, words.
struct Json {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject } type = Type::kNull;
  double number = 0;
  std::string text;  // a string, or the word true/false/null
  std::vector<Json> items;
  // An object's members in order, as keys and values apart: a pair would hold a Json before
  // the type is complete, which not every standard library takes.
  std::vector<std::string> keys;
  std::vector<Json> values;

  const Json& operator[](const std::string& key) const {
    static const Json none;
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return values[i];
    return none;
  }
  int Int() const { return static_cast<int>(number); }
  bool True() const { return type == Type::kBool && text == "true"; }
  bool Has(const std::string& key) const { return (*this)[key].type != Type::kNull; }

  static Json Parse(const std::string& s) {
    size_t at = 0;
    Json j = Value(s, at);
    Skip(s, at);
    if (at != s.size()) Fail("JSON: text after the value at " + std::to_string(at));
    return j;
  }

 private:
  static void Skip(const std::string& s, size_t& at) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
  }
  static void Expect(const std::string& s, size_t& at, char c) {
    Skip(s, at);
    if (at >= s.size() || s[at] != c) Fail(std::string("JSON: expected ") + c);
    ++at;
  }
  static std::string String(const std::string& s, size_t& at) {
    Expect(s, at, '"');
    const size_t end = s.find('"', at);
    if (end == std::string::npos) Fail("JSON: unterminated string");
    std::string out = s.substr(at, end - at);
    at = end + 1;
    return out;
  }
  static Json Value(const std::string& s, size_t& at) {
    Skip(s, at);
    if (at >= s.size()) Fail("JSON: cut short");
    Json j;
    const char c = s[at];
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      j.type = c == '{' ? Type::kObject : Type::kArray;
      ++at;
      Skip(s, at);
      if (at < s.size() && s[at] == close) return ++at, j;
      for (;;) {
        if (j.type == Type::kObject) {
          std::string key = String(s, at);
          Expect(s, at, ':');
          j.keys.push_back(std::move(key));
          j.values.push_back(Value(s, at));
        } else {
          j.items.push_back(Value(s, at));
        }
        Skip(s, at);
        if (at < s.size() && s[at] == ',') {
          ++at;
          continue;
        }
        Expect(s, at, close);
        return j;
      }
    }
    if (c == '"') {
      j.type = Type::kString;
      j.text = String(s, at);
      return j;
    }
    if (std::isalpha(static_cast<unsigned char>(c))) {
      while (at < s.size() && std::isalpha(static_cast<unsigned char>(s[at]))) j.text += s[at++];
      j.type = j.text == "null" ? Type::kNull : Type::kBool;
      return j;
    }
    char* end = nullptr;
    j.type = Type::kNumber;
    j.number = std::strtod(s.c_str() + at, &end);
    if (end == s.c_str() + at) Fail("JSON: no value at " + std::to_string(at));
    at = static_cast<size_t>(end - s.c_str());
    return j;
  }
};

struct ReportWindow {
  int first = 0;
  int dropped = 0;
  bool losesPicture = false;
  bool keepsRepeat = false;
};

struct ReportRun {
  int first = 0;
  int count = 0;
  std::string kind;
};

// What a velbrin-cli report says about a clip and its 24 fps save.
struct VelbrinReport {
  std::string phases;
  std::vector<int> dropMarks;
  std::vector<ReportWindow> windows;  // those that lose a picture or write one twice
  std::vector<int> combed;            // frames said to comb, whatever the reason
  std::vector<int> toInspect;         // frames to be looked at
  std::vector<ReportRun> runs;        // stretches without a cadence
  int keys = 0;
  std::map<std::string, int> summary;

  bool Names(const std::vector<int>& list, int frame) const {
    for (int f : list)
      if (f == frame) return true;
    return false;
  }
  const ReportRun* RunAt(int frame) const {
    for (const ReportRun& r : runs)
      if (frame >= r.first && frame < r.first + r.count) return &r;
    return nullptr;
  }
};

inline VelbrinReport ReadVelbrinReport(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot open " + path);
  const Json j = Json::Parse(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  VelbrinReport r;
  if (j["phases"].type != Json::Type::kString) Fail(path + ": no phases");
  r.phases = j["phases"].text;
  for (const Json& m : j["dropMarks"].items) r.dropMarks.push_back(m.Int());
  for (const Json& w : j["windows"].items)
    r.windows.push_back(
        {w["first"].Int(), w["dropped"].Int(), w["losesPicture"].True(), w["keepsRepeat"].True()});
  // Reports before toInspect had its own list put those frames among the combed, as at-break.
  for (const Json& c : j["combed"].items)
    (c["reason"].text == "at-break" ? r.toInspect : r.combed).push_back(c["frame"].Int());
  for (const Json& f : j["toInspect"].items) r.toInspect.push_back(f.Int());
  for (const Json& run : j["runsWithoutCadence"].items)
    r.runs.push_back({run["first"].Int(), run["count"].Int(), run["kind"].text});
  const std::string& keys = j["keyCommands"].text;
  for (size_t i = 0; i < keys.size(); ++i)
    r.keys += keys[i] != ' ' && (i == 0 || keys[i - 1] == ' ');
  const Json& summary = j["summary"];
  for (size_t i = 0; i < summary.keys.size(); ++i)
    r.summary[summary.keys[i]] = summary.values[i].Int();
  return r;
}

// The clip frames the save writes, in order, for a clip of `frames` frames.
inline std::vector<int> KeptFrames(const VelbrinReport& r, int frames) {
  std::vector<uint8_t> phases;
  for (char c : r.phases) phases.push_back(static_cast<uint8_t>(c - '0'));
  const analysis::EditSave save(phases, analysis::SearchSettings{}.editCapacity);
  std::vector<bool> marked(static_cast<size_t>(frames), false);
  for (int m : r.dropMarks)
    if (m >= 0 && m < frames) marked[static_cast<size_t>(m)] = true;
  std::vector<int> kept;
  for (int f = 0; f < frames; ++f)
    if (save.Kept(f, marked)) kept.push_back(f);
  return kept;
}

}  // namespace clipset
