# Shared settings of the Windows scripts (sourced, not run).

# Where the static MinGW builds of libpng and libjpeg-turbo are cached between builds:
# $QUELLMARK_WINDEPS if set, else a system cache for root and the user's cache otherwise.
quellmark_windeps_dir() {
    if [[ -n "${QUELLMARK_WINDEPS:-}" ]]; then
        echo "$QUELLMARK_WINDEPS"
    elif [[ "$(id -u)" == 0 ]]; then
        echo /var/cache/quellmark/windeps
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/quellmark/windeps"
    fi
}

# Where the 32-bit Wine for the checks of the 32-bit modules is kept (scripts/windows/setup-wine32):
# $QUELLMARK_WINE32 if set, else a system cache for root and the user's cache otherwise.
quellmark_wine32_dir() {
    if [[ -n "${QUELLMARK_WINE32:-}" ]]; then
        echo "$QUELLMARK_WINE32"
    elif [[ "$(id -u)" == 0 ]]; then
        echo /var/cache/quellmark/wine32
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/quellmark/wine32"
    fi
}
