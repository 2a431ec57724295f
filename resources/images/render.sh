#!/usr/bin/env bash
# Re-renders the built-in pictures from their SVG sources in src/. Run it after editing a
# source and commit the pictures with it: the build only reads the rendered files.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert (imagemagick) for App.ico, and the
# DejaVu fonts (fonts-dejavu-core) for the name in the logos.
set -euo pipefail

cd "$(dirname "$0")"
src=src

for tool in rsvg-convert convert; do
    command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing" >&2; exit 1; }
done

# render <source name> <picture name> [rsvg-convert options...]
# Each source carries its own pixel size; a zoom gives the larger copies.
render() {
    local source=$1 picture=$2
    shift 2
    rsvg-convert "$@" -o "$picture" "$src/$source.svg"
}

for icon in plug settings recipe database network arrow-left arrow-right error Summary Expand \
            reload chart-settings led-on led-off logo norvane-controls; do
    render "$icon" "$icon.png"
done
render logo logo-hires.png --zoom 5
render "Thermocouple Closed" "Thermocouple Closed.PNG"
render "Thermocouple Open" "Thermocouple Open.PNG"

# Windows picks the size it needs out of the icon file, so it carries the usual ones.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
layers=()
for size in 16 24 32 48 64 128 256; do
    render App "$work/app-$size.png" --width "$size" --height "$size"
    layers+=("$work/app-$size.png")
done
convert "${layers[@]}" App.ico
