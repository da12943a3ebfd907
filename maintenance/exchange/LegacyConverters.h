#pragma once
// The converters of earlier catalogues as the catalogue's maintenance makes them: kind 1 (and the
// offline-disc conversion) converts a legacy image database, kind 2 a 5.x catalogue (its image
// database and its ExtendedDB folder), kind 3 a 6.x catalogue folder.

// Installs the converter factory; called once at start-up.
void RegisterLegacyConverters();
