// Type traits shared by the radar message types: every one is a message with a
// header, of variable size on the wire, with a fixed data type and MD5 sum.
#ifndef RADAR_MSGS_MESSAGE_TRAITS_H
#define RADAR_MSGS_MESSAGE_TRAITS_H

#include <ros/message_traits.h>

// Declares, inside namespace ros::message_traits, the traits of the message
// class template TEMPLATE<A>. MD5 is the fixed sum that the type's publishers
// present; it is not derived from the field list.
#define RADAR_MSGS_MESSAGE_TRAITS(TEMPLATE, DATATYPE, MD5)           \
  template <class A>                                                 \
  struct IsFixedSize<TEMPLATE<A>> : FalseType                        \
  {                                                                  \
  };                                                                 \
  template <class A>                                                 \
  struct IsFixedSize<TEMPLATE<A> const> : FalseType                  \
  {                                                                  \
  };                                                                 \
  template <class A>                                                 \
  struct IsMessage<TEMPLATE<A>> : TrueType                           \
  {                                                                  \
  };                                                                 \
  template <class A>                                                 \
  struct IsMessage<TEMPLATE<A> const> : TrueType                     \
  {                                                                  \
  };                                                                 \
  template <class A>                                                 \
  struct HasHeader<TEMPLATE<A>> : TrueType                           \
  {                                                                  \
  };                                                                 \
  template <class A>                                                 \
  struct HasHeader<TEMPLATE<A> const> : TrueType                     \
  {                                                                  \
  };                                                                 \
  template <class A>                                                 \
  struct MD5Sum<TEMPLATE<A>>                                         \
  {                                                                  \
    static const char* value() { return MD5; }                       \
    static const char* value(const TEMPLATE<A>&) { return value(); } \
  };                                                                 \
  template <class A>                                                 \
  struct DataType<TEMPLATE<A>>                                       \
  {                                                                  \
    static const char* value() { return DATATYPE; }                  \
    static const char* value(const TEMPLATE<A>&) { return value(); } \
  };

#endif  // RADAR_MSGS_MESSAGE_TRAITS_H
