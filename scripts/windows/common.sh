# Shared settings of the Windows scripts (sourced, not run).

# A cache folder that later runs reuse: the folder given (from the environment) if any, else one
# named NAME in a system cache for root and in the user's cache otherwise.
#   quellmark_cache_dir NAME [FOLDER]
quellmark_cache_dir() {
    if [[ -n "${2:-}" ]]; then
        echo "$2"
    elif [[ "$(id -u)" == 0 ]]; then
        echo "/var/cache/quellmark/$1"
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/quellmark/$1"
    fi
}

# Where the static MinGW builds of libpng and libjpeg-turbo are cached between builds
# (scripts/windows/build-deps): $QUELLMARK_WINDEPS if set.
quellmark_windeps_dir() {
    quellmark_cache_dir windeps "${QUELLMARK_WINDEPS:-}"
}

# Where the 32-bit Wine for the checks of the 32-bit modules is kept
# (scripts/windows/setup-wine32): $QUELLMARK_WINE32 if set.
quellmark_wine32_dir() {
    quellmark_cache_dir wine32 "${QUELLMARK_WINE32:-}"
}
