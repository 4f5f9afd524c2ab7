/*
 * Turns the command line into a filled SHostOptions, or stops at the first problem with a message
 * for the user. Words are looked up in one option table, their values taken from after an '=' or
 * from the next word, checked for being empty or repeated, and stored under the option's long
 * name; combinations are judged last, when the whole line is known. A second, allocation-free walk
 * over the same table finds just the output paths, and has to cut words the way the parse does.
 * The usage text and a formatter for milliseconds are here too.
 */
#include "HostOptions.h"

#include "InputText.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

namespace WavelornHost {

namespace {

// Read as event files read their numbers.
bool ParseInt(const char* text, int low, int high, int& value)
{
  int parsed = 0;
  if (!ReadWholeNumber(text, parsed) || parsed < low || parsed > high)
    return false;
  // Written only on success, so a refused value leaves the option at what it held before.
  value = parsed;
  return true;
}

// One row of the option table. shortName may be null, for an option with a long form only;
// longName may not, since the lookups compare it without a test.
struct SOption
{
  const char* shortName;
  const char* longName;
  bool takesValue;
};

// The parse and the walk over outputs both read this table, so a new option needs its row here and
// a branch in Apply. With the row alone it would be accepted and do nothing, because Apply answers
// true for a name it has no branch for. takesValue is also what guarantees Apply a value that is
// not null.
const SOption kOptions[] = {
    {"-i", "--input", true},         {"-o", "--output", true},
    {"-m", "--module", true},        {"-b", "--block", true},
    {"-r", "--rate", true},          {"-t", "--type", true},
    {"-p", "--param", true},         {"-a", "--automation", true},
    {nullptr, "--midi", true},       {nullptr, "--midi-out", true},
    {nullptr, "--save-state", true}, {nullptr, "--load-state", true},
    {nullptr, "--curves", true},     {nullptr, "--curve-points", true},
    {nullptr, "--snapshot", true},   {nullptr, "--snapshot-periods", true},
    {nullptr, "--show", false},      {"-l", "--list", false},
    {nullptr, "--jack", false},      {nullptr, "--jack-name", true},
    {nullptr, "--connect", true},
    {"-q", "--quiet", false},        {"-h", "--help", false},
};

// Standard output carries the run's report, and what a stream was sent cannot be taken back
// when the run fails later: every output is a file, and "-" names none.
const char* const kOutputOptions[] = {"--output", "--curves", "--midi-out", "--snapshot", "--save-state"};

// Only the audio comes through standard input; the other inputs are files, and "-" names none.
const char* const kFileInputOptions[] = {"--automation", "--midi", "--load-state"};

template <std::size_t N>
bool IsOneOf(const char* const (&names)[N], const std::string& name)
{
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Looks at the last four characters in any case, so "a.PNG" passes and "a.png.bak" does not. The
// size test comes first because a shorter path would put the start of the comparison before the
// string. The cast is there because std::tolower is undefined for negative char values.
bool HasPngName(const std::string& path)
{
  constexpr std::string_view kPng = ".png";
  return path.size() >= kPng.size() &&
         std::equal(kPng.begin(), kPng.end(), path.end() - static_cast<std::ptrdiff_t>(kPng.size()),
                    [](char wanted, char given) { return wanted == std::tolower(static_cast<unsigned char>(given)); });
}

// Expects a name with any "=value" already cut off. The null test has to come before the
// comparison, as a std::string cannot be compared with a null pointer.
const SOption* FindOption(const std::string& name)
{
  for (const SOption& option : kOptions)
    if ((option.shortName != nullptr && name == option.shortName) || name == option.longName)
      return &option;
  return nullptr;
}

// Stores one option, known by its long name only; ParseOptions has already turned "-o" into
// "--output". value is null for an option that takes none, so the branches for those must not
// touch it. On false, error holds the whole message and the option's field is unchanged.
bool Apply(const std::string& name, const char* value, SHostOptions& options, std::string& error)
{
  // The name is tested first, so strcmp only sees the value of an option that takes one and never
  // a null pointer.
  if (IsOneOf(kOutputOptions, name) && std::strcmp(value, "-") == 0)
  {
    // A name that sets the file's type cannot be "./-" either.
    const bool typed = name == "--output" || name == "--snapshot";
    error = name + " cannot write to standard output; name a file" + (typed ? "" : " (./- for one called -)");
    return false;
  }
  if (IsOneOf(kFileInputOptions, name) && std::strcmp(value, "-") == 0)
  {
    error = name + " cannot read standard input; name a file (./- for one called -)";
    return false;
  }
  if (name == "--input")
    options.input = value;
  else if (name == "--output")
  {
    options.output = value;
    // The --show and --jack checks read this flag and not the path, which does not tell whether
    // the user gave it. The flags for block, rate and the JACK name do the same work.
    options.outputGiven = true;
  }
  else if (name == "--module")
    options.module = value;
  else if (name == "--block")
  {
    if (!ParseInt(value, 1, kMaxBlock, options.block))
    {
      error = "--block takes a whole number of samples from 1 to " + std::to_string(kMaxBlock);
      return false;
    }
    options.blockGiven = true;
  }
  else if (name == "--rate")
  {
    if (!ParseInt(value, 8000, 384000, options.rate))
    {
      error = "--rate takes a sample rate in Hz from 8000 to 384000";
      return false;
    }
    options.rateGiven = true;
  }
  else if (name == "--type")
  {
    // The range only bounds the number. Whether the module has an effect type of that number is
    // not decided here, which is why the message points to --list.
    if (!ParseInt(value, 0, 99, options.type))
    {
      error = "--type takes the number of an effect type (see --list)";
      return false;
    }
  }
  else if (name == "--param")
  {
    // Only the presence of '=' is tested. The text is kept whole, and repeated --param options are
    // kept in the order given.
    if (std::strchr(value, '=') == nullptr)
    {
      error = "--param takes \"NAME=VALUE\", e.g. --param \"View Mode=Trigger\"";
      return false;
    }
    options.params.push_back(value);
  }
  else if (name == "--automation")
    options.automation = value;
  else if (name == "--midi")
    options.midi = value;
  else if (name == "--midi-out")
    options.midiOut = value;
  else if (name == "--save-state")
    options.saveState = value;
  else if (name == "--load-state")
    options.loadState = value;
  else if (name == "--curves")
    options.curves = value;
  else if (name == "--curve-points")
  {
    // Two is the least that can hold both ends of a curve's range.
    if (!ParseInt(value, 2, kMaxCurvePoints, options.curvePoints))
    {
      error = "--curve-points takes a number of points from 2 to " + std::to_string(kMaxCurvePoints);
      return false;
    }
  }
  else if (name == "--snapshot")
  {
    // The picture is PNG whatever the name says: a .jpg would lie to every program that opens it.
    if (!HasPngName(value))
    {
      error = "--snapshot takes the name of a .png file (the editor's picture is PNG), not " + Quote(value);
      return false;
    }
    options.snapshot = value;
  }
  else if (name == "--snapshot-periods")
  {
    if (!ParseInt(value, 1, kMaxSnapshotPeriods, options.snapshotPeriods))
    {
      // The limit is also given in seconds by whole-number division: at 50 periods of 20 ms a
      // second, a limit of 3000 would read as 60 s.
      error = "--snapshot-periods takes a number of display periods from 1 to " + std::to_string(kMaxSnapshotPeriods) +
              " (" + std::to_string(kMaxSnapshotPeriods / 50) + " s of the editor at 50 periods a second)";
      return false;
    }
  }
  else if (name == "--show")
    options.show = true;
  else if (name == "--jack")
    options.jack = true;
  else if (name == "--jack-name")
  {
    // A colon parts a port's client from its name: jack_connect could not name the ports.
    if (std::strchr(value, ':') != nullptr || std::strlen(value) > static_cast<std::size_t>(kMaxJackName))
    {
      error = "--jack-name takes a client name of at most " + std::to_string(kMaxJackName) +
              " characters without ':', not " + Quote(value);
      return false;
    }
    // The length tested above is in bytes, as strlen counts them, so a letter outside ASCII uses
    // up more than one of the characters allowed in UTF-8.
    options.jackName = value;
    options.jackNameGiven = true;
  }
  else if (name == "--connect")
    options.connect.push_back(value);
  else if (name == "--list")
    options.list = true;
  else if (name == "--quiet")
    options.quiet = true;
  else if (name == "--help")
    options.help = true;
  return true;
}

// The live window plays its input in a loop until it is closed: nothing that is written once
// the audio ends can go with it. Event files play with each lap.
bool CheckShowCombination(const SHostOptions& options, std::string& error)
{
  if (!options.show)
    return true;
  // Pairs each conflict with the option to name in the message. The rows are tried in order and
  // the first that holds is reported, so --show with both -o and --list complains about --output.
  const struct
  {
    bool given;
    const char* name;
  } excluded[] = {
      {options.outputGiven, "--output"},
      {!options.midiOut.empty(), "--midi-out"},
      {!options.curves.empty(), "--curves"},
      {!options.snapshot.empty(), "--snapshot"},
      {options.list, "--list"},
  };
  for (const auto& option : excluded)
    if (option.given)
    {
      error = std::string("--show runs the audio through the plug-in in a loop, with no sound, until its window is "
                          "closed, and cannot be combined with ") +
              option.name;
      return false;
    }
  return true;
}

// The live client takes its audio, rate and periods from the JACK server and gives its audio back
// there: the options of a file's render have nothing to act on.
bool CheckJackCombination(const SHostOptions& options, std::string& error)
{
  // Without --jack the only thing to refuse is an option that has a meaning for the client alone.
  // With both --jack-name and --connect given, --jack-name is the one reported; with neither,
  // alone stays null and the check passes.
  if (!options.jack)
  {
    const char* alone = options.jackNameGiven ? "--jack-name" : !options.connect.empty() ? "--connect" : nullptr;
    if (alone != nullptr)
      error = std::string(alone) + " names what the JACK client is or joins, and needs --jack";
    return alone == nullptr;
  }
  // Each reason continues a sentence that starts with "--jack ", so a new row has to read on from
  // there. One row depends on two options: --curves goes with --jack, and is refused only when
  // --show is given as well.
  const struct
  {
    bool given;
    const char* reason;
  } excluded[] = {
      {!options.input.empty(), "takes its audio from its input ports, and cannot be combined with --input"},
      {options.outputGiven, "passes its audio to its output ports, and cannot be combined with --output"},
      {options.rateGiven, "runs at the JACK server's sample rate, and cannot be combined with --rate"},
      {options.blockGiven, "runs in the JACK server's periods, and cannot be combined with --block"},
      {!options.automation.empty(), "has no input file to time --automation in; controllers come by its MIDI port"},
      {!options.midi.empty(), "has no input file to time --midi in; controllers come by its MIDI input port"},
      {!options.midiOut.empty(), "cannot be combined with --midi-out"},
      {!options.snapshot.empty(), "cannot be combined with --snapshot (use --show)"},
      {options.show && !options.curves.empty(), "writes --curves without --show, not with it"},
      {options.list, "cannot be combined with --list"},
  };
  for (const auto& option : excluded)
    if (option.given)
    {
      error = std::string("--jack ") + option.reason;
      return false;
    }
  return true;
}

// The option a word names ("--output=x.flac" names --output, its value after the '='), as
// ParseOptions finds it, without allocating.
const SOption* OptionOfWord(const char* word, const char*& inlineValue)
{
  // Only a word that starts with "--" is split at its '='. A short option is compared whole, so
  // "-o=x" has length 4, matches no two-character name and is no option, just as in ParseOptions.
  const char* const equals = std::strncmp(word, "--", 2) == 0 ? std::strchr(word, '=') : nullptr;
  const std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - word) : std::strlen(word);
  // Points into the word itself, so it stays valid as long as argv does. "--output=" gives an
  // empty value and not a null one, which keeps it apart from "--output".
  inlineValue = equals != nullptr ? equals + 1 : nullptr;
  // Lengths are compared before characters, so a shortened name such as "--out" does not match
  // "--output", and the '=' and what follows it take no part.
  for (const SOption& option : kOptions)
    if ((option.shortName != nullptr && std::strlen(option.shortName) == length &&
         std::strncmp(word, option.shortName, length) == 0) ||
        (std::strlen(option.longName) == length && std::strncmp(word, option.longName, length) == 0))
      return &option;
  return nullptr;
}

// Compares with strcmp because IsOneOf takes a std::string, and making one could allocate, which
// the walk over the outputs must not do.
bool IsOutputOption(const char* longName)
{
  return std::any_of(std::begin(kOutputOptions), std::end(kOutputOptions),
                     [longName](const char* output) { return std::strcmp(output, longName) == 0; });
}

} // namespace

// Hands each output path on the command line to the callback, without building options or
// messages, so it can also be used on a line that ParseOptions would refuse. The paths point into
// argv and are not copies. An output option given twice leads to two calls.
void ForEachOutputNamed(int argc, const char* const* argv, void (*each)(const char* path))
{
  for (int i = 1; i < argc; ++i)
  {
    const char* inlineValue = nullptr;
    const SOption* option = OptionOfWord(argv[i], inlineValue);
    // A word the options cannot read is passed over: the outputs named after it are named all
    // the same, and their readers wait as long.
    if (option == nullptr || !option->takesValue)
      continue;
    // The last word is an option still waiting for its value, so there is nothing left to find.
    if (inlineValue == nullptr && i + 1 >= argc)
      return;
    // The index steps over the value, so that it is not read as an option itself: in "-i -o x" the
    // "-o" is the input's name, and x is not an output.
    const char* const value = inlineValue != nullptr ? inlineValue : argv[++i];
    // An empty value and "-" name no output file, and ParseOptions refuses both for these options.
    if (IsOutputOption(option->longName) && *value != '\0' && std::strcmp(value, "-") != 0)
      each(value);
  }
}

// Goes through the words from left to right and stores as it goes, so after a failure options
// holds what came before the bad word and should not be used. A good line leaves error alone.
bool ParseOptions(int argc, const char* const* argv, SHostOptions& options, std::string& error)
{
  // Options already seen, with their values, kept so that the message about a repeated one can
  // quote both.
  std::vector<std::pair<const SOption*, std::string>> given;
  for (int i = 1; i < argc; ++i)
  {
    std::string name = argv[i];
    const char* inlineValue = nullptr;
    std::string::size_type equals = std::string::npos;
    // rfind with position 0 only tests the start of the word. The split is at the first '=', so
    // "--param=Gain=3" gives the value "Gain=3".
    if (name.rfind("--", 0) == 0 && (equals = name.find('=')) != std::string::npos)
    {
      // Taken from argv and not from name, which is cut short on the next line; name is a copy of
      // the same word, so the offset fits both.
      inlineValue = argv[i] + equals + 1;
      name = name.substr(0, equals);
    }
    const SOption* option = FindOption(name);
    if (option == nullptr)
    {
      // A file named alone is most likely meant as the input.
      error = name.rfind('-', 0) == 0 ? "unknown option " + Quote(name) + " (see --help)"
                                      : "unexpected argument " + Quote(name) + " (an input is given with -i)";
      return false;
    }
    const char* value = nullptr;
    // The next word is taken as the value whatever it starts with, which is what lets "-i -" name
    // standard input.
    if (option->takesValue)
    {
      if (inlineValue != nullptr)
        value = inlineValue;
      else if (i + 1 < argc)
        value = argv[++i];
      else
      {
        error = std::string(option->longName) + " needs a value (see --help)";
        return false;
      }
    }
    else if (inlineValue != nullptr)
    {
      // The test is for null and not for empty, so "--list=" is refused like "--list=x".
      error = std::string(option->longName) + " takes no value";
      return false;
    }
    // An empty variable in a script would otherwise pass for an absent option: a test tone
    // rendered in place of the person's input, a state neither loaded nor saved.
    if (value != nullptr && *value == '\0')
    {
      error = std::string(option->longName) + " was given an empty value (see --help)";
      return false;
    }
    // One value stands of an option given twice: the other would be dropped without a word (an
    // output not written, an input not read).
    if (value != nullptr && std::strcmp(option->longName, "--param") != 0 &&
        std::strcmp(option->longName, "--connect") != 0)
    {
      // Rows of the table are compared by address, so "-o a --output=b" counts as the same option
      // twice. --param and --connect never get here, since Apply collects their values in lists;
      // options without a value may be repeated, as they only set a flag again.
      const auto first = std::find_if(given.begin(), given.end(),
                                      [option](const auto& earlier) { return earlier.first == option; });
      if (first != given.end())
      {
        error = std::string(option->longName) + " was given twice (" + Quote(first->second) + " and " +
                Quote(value) + "); give it once";
        return false;
      }
      given.emplace_back(option, value);
    }
    // Comes after the checks for empty and repeated values, so Apply can store without looking at
    // what was set before.
    if (!Apply(option->longName, value, options, error))
      return false;
  }
  // With --help a clash between options does not matter, though a bad word anywhere on the line
  // has already failed. The --jack check goes first, so "--jack --show -o x.wav" is answered with
  // the reason that concerns JACK.
  return options.help || (CheckJackCombination(options, error) && CheckShowCombination(options, error));
}

std::string Milliseconds(double ms)
{
  std::ostringstream text;
  // A new stream takes the program's global locale, which could print a decimal comma or group
  // digits; the classic one gives the same text everywhere.
  text.imbue(std::locale::classic());
  // From 100 ms on the number is whole: 123.6 gives "124 ms". Below that it has three significant
  // digits: 23.2199 gives "23.2 ms". Three digits without std::fixed would turn 1234 into
  // "1.23e+03".
  if (ms >= 100.0)
    text << std::fixed << std::setprecision(0);
  else
    text << std::setprecision(3);
  text << ms << " ms";
  return text.str();
}

std::string UsageText(const std::string& program, const std::string& defaultModule)
{
  // The first + makes a std::string, which the literals after it can then be added to. The limits
  // for curve points and snapshot periods come from their constants; other numbers, such as 8192
  // for --block or 8000 to 384000 Hz, are plain text and have to be changed by hand along with the
  // checks in Apply. The periods quoted follow from 20 ms at 44100 Hz being 882 samples: six
  // blocks of 147 end exactly there, while blocks of 512 first reach it with the second, at 1024
  // samples or 23.2 ms.
  return "Usage: " + program +
         " [options]\n"
         "Loads the plug-in module, inserts one instance and renders audio through it.\n"
         "\n"
         "  -i, --input FILE        audio file to render (any format libsndfile reads), or -\n"
         "                          to read standard input (a stream is read to its end\n"
         "                          first); default: a built-in 4 s stereo test signal\n"
         "  -o, --output FILE       rendered audio (.wav, .flac, .aiff, .ogg, .au, .caf);\n"
         "                          default: wavelorn-out.wav; a WAV past 4 GiB is written\n"
         "                          as RF64, an AIFF cannot pass 4 GiB, a FIFO takes .au,\n"
         "                          .flac or .ogg; samples beyond full scale are clipped\n"
         "                          in integer files, and FLAC keeps at most 24 bits\n"
         "  -m, --module FILE       plug-in module to load; default:\n"
         "                          " +
         defaultModule +
         "\n"
         "  -b, --block N           block size in samples, 1 to 8192 (default 512; --show\n"
         "                          chooses one that ends a display period every 20 ms,\n"
         "                          147 at 44100 Hz)\n"
         "  -r, --rate HZ           sample rate of the built-in signal (default 44100);\n"
         "                          with --input it must match the file (no resampling)\n"
         "  -t, --type N            effect type to insert (default: the one whose channels\n"
         "                          match the input)\n"
         "  -p, --param NAME=VALUE  set a parameter before rendering, e.g. \"View Mode=Trigger\";\n"
         "                          VALUE is one of the parameter's texts, on or off, or a\n"
         "                          number (clamped to the range, stepped ones to the nearest\n"
         "                          step)\n"
         "  -a, --automation FILE   parameter changes over time, lines '<seconds> <name> = <value>'\n"
         "      --midi FILE         MIDI controllers over time,\n"
         "                          lines '<seconds> <channel> <controller> <value>'; a\n"
         "                          controller sets a parameter only once it is enabled on\n"
         "                          the MIDI Input page of the editor's settings (--show):\n"
         "                          every one is disabled by default\n"
         "      --midi-out FILE     write the controller messages the plug-in sends, same form\n"
         "      --load-state FILE   restore a saved instance state before rendering\n"
         "      --save-state FILE   save the instance state after rendering\n"
         "      --curves FILE       write the published curves of each display period as CSV\n"
         "                          rows 'period,seconds,curve,x,y'\n"
         "      --curve-points N    points per curve in --curves, 2 to " +
         std::to_string(kMaxCurvePoints) +
         " (default 128): each\n"
         "                          curve's values at N evenly spaced points of its range,\n"
         "                          not every sample (at 128 a 1 kHz tone can show as a\n"
         "                          slow wave); a histogram's point is the fullest bin from\n"
         "                          halfway to the point before to halfway to the next\n"
         "      --snapshot FILE     open the plug-in's editor while rendering and save its\n"
         "                          pixels afterwards as a PNG file, whose name ends in .png\n"
         "      --snapshot-periods N  display periods the editor runs after the audio,\n"
         "                          1 to " +
         std::to_string(kMaxSnapshotPeriods) +
         " (default 10)\n"
         "      --show              show the plug-in's editor in a window on the X display\n"
         "                          ($DISPLAY) and run the input through the plug-in in real\n"
         "                          time, in a loop, until the window is closed or the program\n"
         "                          is interrupted, for the editor to show; no sound is played\n"
         "                          and the audio is not written anywhere, changes\n"
         "                          made in the editor or by MIDI controllers are printed as\n"
         "                          'NAME = VALUE' lines and its messages as '[CAPTION] TEXT'\n"
         "                          lines; -a and --midi play with every lap, at their times\n"
         "                          in the input (for the MIDI Input page's Learn, or to watch\n"
         "                          a mapped knob follow its controller);\n"
         "                          --save-state is written when the window closes, the\n"
         "                          program is interrupted once its input is open, or the\n"
         "                          display is lost\n"
         "      --jack              run as a client of the JACK server (PipeWire's JACK\n"
         "                          serves as well; none is started) until interrupted, or\n"
         "                          with --show until the window is closed: an input and an\n"
         "                          output port per channel of the effect type and a MIDI\n"
         "                          input port for controllers; every period the server\n"
         "                          gives runs through the plug-in at the server's rate and\n"
         "                          period, its audio passed to the output ports as a render\n"
         "                          writes it; --curves and --save-state are written at the\n"
         "                          end (Ctrl-C, the window closed or the server gone), and\n"
         "                          periods the server found late (xruns) are counted\n"
         "      --jack-name NAME    the client's name (default wavelorn); the server changes\n"
         "                          a name that is taken, and the new one is said\n"
         "      --connect PORT      connect the next input port to PORT, e.g.\n"
         "                          system:capture_1; once per input, in order; without it\n"
         "                          nothing is connected (see jack_connect)\n"
         "  -l, --list              show the module's identity, effect types and parameters\n"
         "  -q, --quiet             print only errors, warnings and notes on values read: no\n"
         "                          summary, progress or notes on how the output is stored\n"
         "                          or the editor drawn (nor, with --show, the editor's\n"
         "                          changes and messages)\n"
         "  -h, --help              show this text\n"
         "\n"
         "Event files (at most 64 MB) ignore blank lines and text after '#'; events timed at\n"
         "or after the end of the audio are not applied, and a warning counts them. Each\n"
         "output needs a file of its own, and - is none (standard output is for the report;\n"
         "./- names a file called -).\n"
         "A display period is 20 ms, unless the plug-in's global settings (saved in the\n"
         "person's settings file by the editor, and read by every run) set another refresh\n"
         "rate; it ends with the block that reaches it, so a render's periods are whole\n"
         "blocks (-b 512 at 44100 Hz: 1024 samples, 23.2 ms); the summary says the period\n"
         "in use.\n"
         "Exit codes: 0 done; 1 bad option, unknown parameter or value, malformed event file,\n"
         "an output of a type the program does not write, an output naming an input file\n"
         "or another output's file, an input's sample rate outside 8000 to 384000 Hz;\n"
         "2 a file or the standard output could not be read or written, or a state file was\n"
         "refused;\n"
         "3 the module could not be loaded or used, its editor could load no skin, or there was\n"
         "not enough memory;\n"
         "4 --show found no X display; 5 --show lost the X display (--save-state is written);\n"
         "6 --jack found no JACK server running, or the server refused the client (a taken\n"
         "--jack-name too long to be made unique, for one); 7 the JACK server went away while\n"
         "--jack ran (--save-state is written); 8 --jack found no JACK library (libjack.so.0,\n"
         "from the package libjack-jackd2-0 or pipewire-jack), or one without what the host calls;\n"
         "130 interrupted (Ctrl-C), 143 terminated (SIGTERM), 129 hung up (SIGHUP, the terminal\n"
         "closed), 128+N for any other signal N that ends a program (131 for Ctrl-\\): no output\n"
         "file is changed or left incomplete (with --jack, and with --show once its input is\n"
         "open, --save-state and --curves are written), unless\n"
         "the message says the outputs were written.\n";
}

} // namespace WavelornHost
