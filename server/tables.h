#pragma once
// The money tables: conversion packs, coin packs and the mini-games' attempts, refill prices
// and prizes. They are read once at start from the data files that the shop and the
// mini-game screens read too, checked, and never changed by a request.
#include <optional>
#include <string>
#include <vector>

namespace kivo::server {

struct ConversionPack {
  long long tickets = 0;  // amountBeforeConversion: tickets paid
  long long coins = 0;    // amountAfterConversion: coins received
};

struct CoinPack {
  long long millimes = 0;  // costEnMillimes
  long long coins = 0;     // amountToGet
};

struct Prize {
  long long amount = 0;
  std::string currency;  // COIN, TICKET or NONE
  double weight = 0;
};

struct MiniGame {
  std::string name;  // "Kivo Wheel", "Scratch and win"
  int attempts = 0;
  long long refillCost = 0;
  std::vector<Prize> prizes;
  // The prize of this amount when it can be drawn (weight above 0).
  const Prize* Drawable(long long amount) const;
};

struct Tables {
  std::vector<ConversionPack> conversions;
  std::vector<CoinPack> coinPacks;
  std::vector<MiniGame> miniGames;  // the wheel first, then the scratch cards
  // The coins of the daily-reward calendar's 28 days (daily_rewards.json), day 1 first.
  std::vector<long long> dailyRewards;

  const ConversionPack* Conversion(long long tickets, long long coins) const;
  const CoinPack* CoinPackAt(long long millimes) const;
  const MiniGame* Game(const std::string& name) const;
};

inline constexpr int kDailyRewardDays = 28;
// The calendar's amounts from the text of daily_rewards.json: 28 whole amounts, none negative.
std::optional<std::vector<long long>> ParseDailyRewards(const std::string& text,
                                                        std::string& error);

// Reads and checks the five files of `dir`; on failure says why in `error`.
std::optional<Tables> LoadTables(const std::string& dir, std::string& error);
// The same checks on tables already read (file contents as text), for tests.
std::optional<Tables> ParseTables(const std::string& conversions, const std::string& coinPacks,
                                  const std::string& wheel, const std::string& scratch,
                                  std::string& error);

}  // namespace kivo::server
