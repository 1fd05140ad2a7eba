// The names of the factors, taken from the keys of the factor file:
// "[temperature]= ..." names its factor temperature. Results are labelled with
// them; the run itself knows factors only by their number.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace tarvek {

// The name a factor key gives its factor: the text between the last "[" and
// the closing "]", without surrounding blanks, with every %XX (two hex digits)
// read as the byte it stands for. A key without "[" gives the text of its last
// line before the "]". Empty when nothing is left.
std::string factor_name_of_key(const std::string& key);

// The key that names a factor `name` in a factor file written by this
// program: "[name]", with "%", "=", "[", "]", control characters and blanks
// at either end written as %XX, preceded by "factor " when "[name]" alone
// would be too short to be a factor key. factor_name_of_key gives `name` back
// for any name.
std::string factor_key_of_name(const std::string& name);

// The names of every factor key of the stream, in file order, read with the
// same key rules as the factor file itself.
std::vector<std::string> read_factor_names(std::istream& in);

// As above from the file at `path`. Returns false, with `problem` naming the
// file and the reason, when it cannot be opened or is a directory.
bool read_factor_names(const std::string& path, std::vector<std::string>& names,
                       std::string& problem);

}  // namespace tarvek
