// Reads a YAML parameter file, as `rosparam dump` writes it and
// `<rosparam file=...>` loads it, into an XmlRpc value with the types that
// rosparam would give each entry on the parameter server.
#ifndef RADAR_REPORT_PARAMS_YAML_H
#define RADAR_REPORT_PARAMS_YAML_H

#include <string>

#include <xmlrpcpp/XmlRpcValue.h>

namespace radar_report
{
// Plain scalars resolve as rosparam's YAML 1.1 reader resolves them: true,
// yes, on (any case form) and their opposites are booleans; decimal, 0x, 0o
// and 0b integers (underscores allowed) are integers; numbers with a decimal
// point, .inf and .nan are doubles; null entries are left out; anything else,
// and every quoted scalar, is a string. Returns an empty string on success,
// else a one-line reason (the file cannot be read, is not YAML, holds a value
// the parameter server cannot hold, or is not a mapping at the top).
std::string yamlToXmlRpc(const std::string& text, XmlRpc::XmlRpcValue& value);

// yamlToXmlRpc on the contents of the file at `path`.
std::string loadParamsYaml(const std::string& path, XmlRpc::XmlRpcValue& value);
}  // namespace radar_report

#endif  // RADAR_REPORT_PARAMS_YAML_H
