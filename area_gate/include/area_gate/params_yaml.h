// Reads a YAML parameter file, as `rosparam dump` writes it and
// `<rosparam file=...>` loads it, into an XmlRpc value with the types that
// rosparam would give each entry on the parameter server; and the bounded
// reading of every set-up file and text (site and what-if parameter files,
// sensors files, the set-up recorded in a bag): a regular file only, at most
// kMaxSetupBytes, YAML of at most kMaxYamlValues values with its aliases
// expanded, so that a FIFO, a device, a huge file or a nest of aliases is
// refused at once instead of blocking or filling the memory.
#ifndef AREA_GATE_PARAMS_YAML_H
#define AREA_GATE_PARAMS_YAML_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

namespace YAML
{
class Node;
}

// The largest set-up file or text read, bytes (1 MiB; a site file holds a
// few hundred).
constexpr size_t kMaxSetupBytes = 1 << 20;
// The most values (scalars, lists and mappings) a YAML text may hold with
// every alias expanded, and the deepest nesting of lists and mappings.
constexpr size_t kMaxYamlValues = 100000;
constexpr int kMaxYamlDepth = 64;

// The text of the file at `path` (what: "a parameter file", for messages),
// read only when it is a regular file of at most kMaxSetupBytes; it is opened
// without blocking, so a FIFO is refused as at once as a device or a folder.
// Returns "" or a one-line reason led by the path.
std::string readSetupFile(const std::string& path, const std::string& what, std::string& text);

// Parses the YAML `text` into `root` when it holds at most kMaxSetupBytes and,
// with its aliases expanded, at most kMaxYamlValues values nested at most
// kMaxYamlDepth deep. Returns "" or a one-line reason ("not YAML: ...").
std::string loadYaml(const std::string& text, YAML::Node& root);

// Plain scalars resolve as rosparam's YAML 1.1 reader resolves them: true,
// yes, on (any case form) and their opposites are booleans; decimal, 0x, 0o
// and 0b integers (underscores allowed) are integers; numbers with a decimal
// point, .inf and .nan are doubles; null entries are left out; anything else,
// and every quoted scalar, is a string. Returns an empty string on success,
// else a one-line reason (the file cannot be read, is not YAML, holds a value
// the parameter server cannot hold, is beyond loadYaml's bounds, holds a key
// at the top without its colon, which rosparam refuses, or is not a mapping
// at the top). `key_lines`, when given, receives the line (1 first) of each
// key at the top; `notes`, when given, a line for each key at the top that is
// given more than once ("line 7: tolerantV is given again (first on line 3);
// the last is used", as rosparam does).
std::string yamlToXmlRpc(const std::string& text, XmlRpc::XmlRpcValue& value,
                         std::map<std::string, int>* key_lines = nullptr, std::vector<std::string>* notes = nullptr);

// yamlToXmlRpc on the contents of the file at `path`, read by readSetupFile;
// the notes are led by the path.
std::string loadParamsYaml(const std::string& path, XmlRpc::XmlRpcValue& value,
                           std::map<std::string, int>* key_lines = nullptr, std::vector<std::string>* notes = nullptr);

#endif  // AREA_GATE_PARAMS_YAML_H
