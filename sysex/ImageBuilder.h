#pragma once

// Turns an ImageContext into the two standalone messages: the presets image
// (one record per preset node) and the settings image (the settings block).
// Each build replaces the previous copy; the caller frees the copies after
// sending them.

namespace sysex {

struct ImageContext;

// The newest presets image and settings image, or nullptr / 0 when none was
// built (or the image ran past the codec's limit and was dropped).
extern unsigned char *image;
extern int imageLength;
extern unsigned char *settings;
extern int settingsLength;

void free_standalone_image();
void free_standalone_settings();

// Builds both images, presets first, when the context's build is one the
// images are made for.
void download_start(ImageContext *context);
void send_standalone_image(ImageContext *context);
void send_standalone_settings(ImageContext *context);
// Copies the message just built: kind 0 to settings, kind 2 to image.
void sx_send_list(ImageContext *context, int kind, const char *name);
void free_presets(ImageContext *context);
// Makes a copy of message the current image (the stand-alone driver's query).
void sendSysex(const unsigned char *message, int length);

// Reordering helpers, over one key's six modline records (area) and the on
// flags of that key (on).
int modline_source_reference_low();
int modline_source_reference_high();
bool modline_is_output_reference(const unsigned char *record, int *out);
void modline_fix_reference(int key, unsigned char *area, int from, int to);
bool modline_reaarange(int key, unsigned char *area, unsigned char *on);
bool other_key_modline(const unsigned char *record);

} // namespace sysex
