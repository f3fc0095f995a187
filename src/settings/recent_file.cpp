#include "settings/recent_file.h"

#include <fstream>
#include <sstream>

#include "base/atomic_file.h"

namespace {

// Anything longer is no file of ours.
constexpr std::streamsize kLargestFile = 1 << 20;

std::string Escape(const std::string& v) {
  std::string out;
  for (const char c : v) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const char c = v[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

}  // namespace

std::string RecentFile::PathBeside(const std::string& settingsPath) {
  const auto slash = settingsPath.find_last_of('/');
  return settingsPath.substr(0, slash == std::string::npos ? 0 : slash + 1) + "orbiloq-recent.ini";
}

RecentFile RecentFile::Load(const std::string& path) {
  RecentFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) return file;
  std::string text(kLargestFile, '\0');
  in.read(text.data(), kLargestFile);
  text.resize(std::size_t(in.gcount()));
  std::istringstream lines(text);
  std::string line, section;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || section.empty()) continue;
    file.sections_[section][line.substr(0, eq)] = Unescape(line.substr(eq + 1));
  }
  return file;
}

std::string RecentFile::Text() const {
  std::string out;
  for (const auto& [section, keys] : sections_) {
    if (!out.empty()) out += '\n';
    out += '[' + section + "]\n";
    for (const auto& [key, value] : keys) out += key + '=' + Escape(value) + '\n';
  }
  return out;
}

bool RecentFile::Store(const std::string& path) const {
  const std::string text = Text();
  return !WriteFileAtomically(path, text.data(), text.size()).IsError();
}

std::string RecentFile::Get(const std::string& section, const std::string& key) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return std::string();
  const auto k = s->second.find(key);
  return k == s->second.end() ? std::string() : k->second;
}

void RecentFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  sections_[section][key] = value;
}
