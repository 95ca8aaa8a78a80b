/*
 * Builds the man(1) page as one roff string: a fixed header, description, exit status and
 * examples, with one tagged paragraph for each entry of OptionTable, so the options listed are the
 * entries the parser uses. Any text that is not written as roff passes through Roff, which escapes
 * option dashes and backslashes and guards lines that start with a dot or quote. Bold sets escaped
 * text in bold and then returns to roman.
 */
#include "cli/manual_page.h"

#include <cctype>

#include "cli/options.h"

namespace cli {
namespace {

// Text as roff shows it: the dashes of options as minus signs (a hyphen inside a word stays
// one), a backslash as itself, and no line that roff would take for a request.
std::string Roff(const std::string& text) {
  std::string out;
  bool lineStart = true;
  char before = ' ';
  for (char c : text) {
    // A line that starts with '.' or '\'' would be read as a request. The zero-width \& is written
    // before that character, so roff keeps the line as text.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    // A dash after a character that is not a letter or digit is an option dash, and so is one at
    // the start, since before begins as a space: "--x" gives \-\-x, while "plug-in" keeps its
    // hyphen.
    if (c == '-' && !std::isalnum(static_cast<unsigned char>(before)))
      out += "\\-";
    else if (c == '\\')
      out += "\\e";
    else
      out += c;
    // Both flags follow the input characters, not the escaped output, so an inserted \& or \-
    // never changes the next decision.
    lineStart = c == '\n';
    before = c;
  }
  return out;
}

std::string Bold(const std::string& text) { return "\\fB" + Roff(text) + "\\fR"; }

}  // namespace

std::string ManualPage() {
  // The date field of .TH is left empty, and the version line goes in the source field of the
  // footer.
  std::string page = ".TH VELBRIN-CLI 1 \"\" \"" + Roff(VersionLine()) + "\" \"User Commands\"\n";
  page +=
      ".SH NAME\n"
      "velbrin\\-cli \\- undo 3:2 pulldown of a YUV4MPEG2 clip as the editor's plug-in does\n"
      ".SH SYNOPSIS\n"
      ".B velbrin\\-cli\n"
      "[\\fIoptions\\fR]\n"
      ".SH DESCRIPTION\n";
  page += Roff(
      "velbrin-cli runs a clip through the plug-in's logic frame after frame, as the video\n"
      "editor would, and writes the frames kept at the target rate. Each frame's phase in the\n"
      "five-frame cadence comes from key commands, a stored phase file, or the clip's own\n"
      "pictures (--phases auto). Clips are YUV4MPEG2 streams; ffmpeg makes one of any video:\n");
  page += ".PP\n.RS\n" + Roff("ffmpeg -i clip.mkv -f yuv4mpegpipe -strict -1 clip.y4m") + "\n.RE\n";
  page += ".SH OPTIONS\n";
  for (const OptionEntry& option : OptionTable()) {
    page += ".TP\n";
    std::string names;
    // Short name first, then the long name, any alias and the value in italic: "-i" comes out as
    // \fB\-i\fR, \fB\-\-input\fR \fIFILE|\-\fR.
    if (option.shortName != nullptr) names += Bold(option.shortName) + ", ";
    names += Bold(option.longName);
    if (option.alias != nullptr) names += ", " + Bold(option.alias);
    if (option.value != nullptr) names += " \\fI" + Roff(option.value) + "\\fR";
    page += names + "\n";
    // The help holds '\n' between its lines, and Roff guards each new line against being taken for
    // a request.
    page += Roff(option.help) + "\n";
  }
  page +=
      ".SH EXIT STATUS\n"
      "0 when the run is complete; 1 for any error, told in one line on standard error, with\n"
      "no output file left behind; when interrupted by a signal, the status of that signal\n"
      "(130 for Ctrl+C), with no output file left behind either.\n"
      ".SH EXAMPLES\n"
      ".PP\n"
      "Find the cadence and write the film at 24 fps:\n"
      ".PP\n.RS\n" +
      Roff("velbrin-cli -i clip.y4m -o film.y4m --phases auto --field-order auto") +
      "\n.RE\n"
      ".PP\n"
      "Find the cadence for setting it by hand in the editor:\n"
      ".PP\n.RS\n" +
      Roff("velbrin-cli -i clip.y4m --analyze --report -") +
      "\n.RE\n"
      ".PP\n"
      "In an ffmpeg pipe, with the cadence restarted at frame 2:\n"
      ".PP\n.RS\n" +
      Roff(
          "ffmpeg -i in.mkv -f yuv4mpegpipe - | velbrin-cli -i - -o - --key 2:Ctrl+Home |\n"
          "  ffmpeg -f yuv4mpegpipe -i - -c:v ffv1 out.mkv") +
      "\n.RE\n"
      ".SH SEE ALSO\n"
      ".BR ffmpeg (1)\n";
  return page;
}

}  // namespace cli
