#pragma once
// The catalogue's list readers: answers of the backend read into the catalogue's records.
// JsonReader, the single picture loader, carries them by deriving from this class.
namespace kivo {

class CatalogueReaders {
 public:
  virtual ~CatalogueReaders() = default;
};

}  // namespace kivo
