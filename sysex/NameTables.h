#pragma once

// The device's name tables: the index the device knows a name by is its
// position in the table. Every table ends with nullptr.

namespace sysex {

struct Atom;

extern const char *const source_list[];
extern const char *const source_xlate[]; // pairs: from, to; then nullptr
extern const char *const dest_list[];
extern const char *const destination_list[];
extern const char *const table_list[];
extern const char *const led_list[];
extern const char *const mmc_function_list[];
extern const char *const garageband_function_list[];
extern const char *const hui_function_list[];

// 0 when equal: a blank or an underscore matches either, every other
// character matches case-insensitively, and both texts must end together.
int str_space_cmp(const char *a, const char *b);
// Position of the first entry equal to name under str_space_cmp, else 0.
int get_index_str(const char *const *table, const char *name);
// get_index_str after the translation pairs (exact matches, applied in
// order) have been applied to the atom's text. A non-symbol atom gives 0.
int get_index(const char *const *table, const char *const *translation, const Atom *atom);

} // namespace sysex
