// Placeholder translation unit until the settings store lands.
