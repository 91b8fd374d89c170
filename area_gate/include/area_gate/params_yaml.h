// Reads a YAML parameter file, as `rosparam dump` writes it and
// `<rosparam file=...>` loads it, into an XmlRpc value with the types that
// rosparam would give each entry on the parameter server, read within the
// bounds of radar_geometry/setup_file.h.
#ifndef AREA_GATE_PARAMS_YAML_H
#define AREA_GATE_PARAMS_YAML_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <radar_geometry/setup_file.h>
#include <xmlrpcpp/XmlRpcValue.h>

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
