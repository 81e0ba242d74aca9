// The few services of the foundation, the engine and the core that the
// update manager, the HTTP loader and the file worker use, in one place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The logger's levels (the game's own texts begin with " ... ").
void asset_log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void asset_log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void asset_log_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The millisecond tick of the foundation's clock.
uint32_t asset_tick_count();
// Appends the non-empty pieces of the text between separators.
void asset_split(std::vector<std::string>& out, const char* text, char separator);
// The text before the first "/", or "/" itself without one.
std::string asset_top_folder(const std::string& path);

// The writable folder of the engine's file utilities (ends in "/").
std::string asset_writable_path();
// Creates the missing folders of a file path.
bool asset_check_path(const char* path);
// The whole file in a new block with a zero byte after it, freed with
// free(); null when it cannot be read.
unsigned char* asset_read_file(const char* path, uint32_t& length);

// Posts a core event with one integer or with texts.
void asset_post_event(uint32_t id, int value);
void asset_post_event(uint32_t id, const std::vector<std::string>& args);

// Runs a script handler with a light user data (null for none) and a length.
void asset_call_script_handler(int handler, void* data, int length);

// The engine's reader of the application package, as the file worker uses
// it: opened over the package's file with an entry prefix; an entry read
// whole into a block freed with asset_package_free (the store is asked
// first while it is active).
struct AssetPackageReader;
AssetPackageReader* asset_package_open(const char* prefix);
unsigned char* asset_package_read(AssetPackageReader* reader, const char* name, uint32_t& length);
void asset_package_free(unsigned char* data);
void asset_package_close(AssetPackageReader* reader);
