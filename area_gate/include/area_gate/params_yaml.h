// Reads a YAML parameter file, as `rosparam dump` writes it and
// `<rosparam file=...>` loads it, into an XmlRpc value with the types that
// rosparam would give each entry on the parameter server.
#ifndef AREA_GATE_PARAMS_YAML_H
#define AREA_GATE_PARAMS_YAML_H

#include <map>
#include <string>

#include <xmlrpcpp/XmlRpcValue.h>

// Plain scalars resolve as rosparam's YAML 1.1 reader resolves them: true,
// yes, on (any case form) and their opposites are booleans; decimal, 0x, 0o
// and 0b integers (underscores allowed) are integers; numbers with a decimal
// point, .inf and .nan are doubles; null entries are left out; anything else,
// and every quoted scalar, is a string. Returns an empty string on success,
// else a one-line reason (the file cannot be read, is not YAML, holds a value
// the parameter server cannot hold, or is not a mapping at the top).
// `key_lines`, when given, receives the line (1 first) of each key at the
// top.
std::string yamlToXmlRpc(const std::string& text, XmlRpc::XmlRpcValue& value,
                         std::map<std::string, int>* key_lines = nullptr);

// yamlToXmlRpc on the contents of the file at `path`; a folder is refused.
std::string loadParamsYaml(const std::string& path, XmlRpc::XmlRpcValue& value,
                           std::map<std::string, int>* key_lines = nullptr);

#endif  // AREA_GATE_PARAMS_YAML_H
