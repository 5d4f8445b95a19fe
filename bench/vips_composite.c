// The avatar export done by libvips in one process, for bench/export_vs_peers.sh:
// every picture opened, tinted where its colour is not white (vips_linear,
// the same operation the vips command line runs), composited in depth order
// at its offset ("over") and written as PNG at the given zlib level with
// unfiltered rows. The tint and the whole composite are inside the timing,
// as for the other tools; only libvips' own start-up is paid once.
//
//   vips_composite OUT.png LEVEL PATH X Y R G B A [PATH X Y R G B A ...]
#include <stdio.h>
#include <stdlib.h>

#include <vips/vips.h>

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) vips_error_exit(NULL);
    if (argc < 10 || (argc - 3) % 7 != 0) {
        fprintf(stderr, "usage: %s OUT.png LEVEL PATH X Y R G B A ...\n", argv[0]);
        return 2;
    }
    const char* out = argv[1];
    const int level = atoi(argv[2]);
    const int n = (argc - 3) / 7;
    VipsImage** in = g_new0(VipsImage*, n);
    int* modes = g_new(int, n);
    int* xs = g_new(int, n);
    int* ys = g_new(int, n);
    for (int i = 0; i < n; ++i) {
        char** piece = argv + 3 + 7 * i;
        VipsImage* image = vips_image_new_from_file(piece[0], NULL);
        if (!image) vips_error_exit(NULL);
        const double factors[4] = {atof(piece[3]), atof(piece[4]), atof(piece[5]), atof(piece[6])};
        if (factors[0] != 1 || factors[1] != 1 || factors[2] != 1 || factors[3] != 1) {
            const double zero[4] = {0, 0, 0, 0};
            VipsImage* tinted;
            if (vips_linear(image, &tinted, factors, zero, 4, "uchar", TRUE, NULL)) vips_error_exit(NULL);
            g_object_unref(image);
            image = tinted;
        }
        in[i] = image;
        modes[i] = VIPS_BLEND_MODE_OVER;
        xs[i] = atoi(piece[1]);
        ys[i] = atoi(piece[2]);
    }
    // The first picture is the base; the others go at their offsets on it.
    VipsArrayInt* x = vips_array_int_new(xs + 1, n - 1);
    VipsArrayInt* y = vips_array_int_new(ys + 1, n - 1);
    VipsImage* result;
    if (vips_composite(in, &result, n, modes, "x", x, "y", y, NULL)) vips_error_exit(NULL);
    if (vips_pngsave(result, out, "compression", level, "filter", VIPS_FOREIGN_PNG_FILTER_NONE, NULL))
        vips_error_exit(NULL);
    g_object_unref(result);
    vips_area_unref(VIPS_AREA(x));
    vips_area_unref(VIPS_AREA(y));
    for (int i = 0; i < n; ++i) g_object_unref(in[i]);
    g_free(in);
    g_free(modes);
    g_free(xs);
    g_free(ys);
    vips_shutdown();
    return 0;
}
